// SPDX-License-Identifier: GPL-2.0-or-later

#include "DisplayForPort.h"

#include <addon/display/LcddAddress.h>
#include <addon/display/LcddDisplay.h>
#include <addon/display/MatrixOrbitalSerialDisplay.h>

ISerialDisplay* new_display_for_port(const char* portName, data_rate lineSpeed)
{
	if (is_lcdd_port_name(portName))
		return new CLcddDisplay;
	return new CMatrixOrbitalSerialDisplay(lineSpeed);
}
