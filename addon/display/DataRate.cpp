// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/display/SerialDisplay.h>

int32 data_rate_in_bps(data_rate rate)
{
	return int32(data_rate_bits_per_second(rate));
}
