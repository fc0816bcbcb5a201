// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A connection to LCDd: the socket, the greeting, and what LCDd says of itself in its answer.

#include <addon/display/LcddAddress.h>

#include <SupportDefs.h>

#include <string>
#include <string_view>

// LCDd's answer to "hello": "connect LCDproc 0.5.9 protocol 0.3 lcd wid 20 hgt 4 cellwid 5
// cellhgt 8".
struct lcdd_server
{
	std::string version;
	std::string protocol;
	int32 columns = 0;
	int32 rows = 0;
	int32 cellWidth = 0;
	int32 cellHeight = 0;
};

// A string argument as LCDd's command parser reads it: in double quotes, with the quote and the
// backslash escaped, so that no text can end the argument or the command. Control characters
// cannot be carried (a newline ends the command; "\n" is LCDd's own escape for one) and become
// spaces.
std::string lcdd_quoted(std::string_view text);

// Reads LCDd's answer to "hello"; false for a line that is not one, or that gives no size.
bool parse_lcdd_greeting(std::string_view line, lcdd_server* server);

// Connects to LCDd, says hello and reads the answer, all within `timeout`; a byte on `wakeFd`
// (when not -1) gives up at once. Returns the connected socket, non-blocking, or a negative
// status: why the connection failed ("Connection refused"), B_NAME_NOT_FOUND for a host that
// does not resolve, B_TIMED_OUT, or a protocol error for a peer that is not LCDd.
int lcdd_connect(const lcdd_address& address, bigtime_t timeout, lcdd_server* server,
                 int wakeFd = -1);

// Whether an LCDd answers at the address a port name for LCDd gives: B_OK with what it said of
// itself, else why not. The connection is closed again.
status_t lcdd_answers(const char* portName, bigtime_t timeout, lcdd_server* server);
