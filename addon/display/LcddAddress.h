// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Port names that lead to LCDd, the LCDproc server, instead of a serial port: "lcdproc" for
// the one on this machine, "lcdproc://HOST[:PORT]" for another, the host a name, an IPv4
// address or an IPv6 address in brackets.

#include <SupportDefs.h>

#include <string>

enum
{
	kLcddDefaultPort = 13666
};

extern const char* const kLcddLocalName; // "lcdproc"

struct lcdd_address
{
	std::string host; // without brackets
	uint16 port = kLcddDefaultPort;
};

// Whether the name is meant for LCDd: "lcdproc" or one that starts with "lcdproc://".
bool is_lcdd_port_name(const char* portName);

// The address a name for LCDd gives; B_BAD_VALUE for one that is not a valid address.
status_t parse_lcdd_address(const char* portName, lcdd_address* address);

// "localhost:13666", "[::1]:13667": the address as the user reads it.
std::string lcdd_address_text(const lcdd_address& address);
