// SPDX-License-Identifier: GPL-2.0-or-later

#include "LcddReport.h"

// Puts an LCDd's version, protocol, size and cell size into one line of text, with no newline.
std::string lcdd_report(const lcdd_server& server)
{
	return "LCDd " + server.version + " (protocol " + server.protocol + "), " +
	       std::to_string(server.columns) + "x" + std::to_string(server.rows) +
	       " characters, cells " + std::to_string(server.cellWidth) + "x" +
	       std::to_string(server.cellHeight);
}
