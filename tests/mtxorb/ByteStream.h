// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <cstdlib>
#include <sstream>
#include <string>

// Builds a byte stream from hex pairs: hex("FE 47 01 02") + "text".
inline std::string hex(const std::string& pairs)
{
	std::istringstream in(pairs);
	std::string bytes, pair;
	while (in >> pair)
		bytes += char(std::strtoul(pair.c_str(), nullptr, 16));
	return bytes;
}

// One byte of the given value.
inline std::string byte(int value)
{
	return std::string(1, char(value));
}
