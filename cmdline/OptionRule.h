// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What an option's value must be, and the rules more than one program uses: one reading of a
// number of seconds, of a module's size, of a name, of on and off.

#include <SupportDefs.h>

#include <functional>
#include <optional>
#include <string>

struct option_rule
{
	// What a value must be, in the user's words, for the message that turns one down:
	// "a number of seconds above 0".
	std::string takes;
	// Stores a value that keeps the rule; false for one that breaks it. A rule with more than
	// one reason to turn a value down says which in `refusal`; left empty, the option's own
	// wording is used.
	std::function<bool(const char* value, std::string& refusal)> read;
};

// A number of seconds above 0, written as C's strtod reads it, and at most 1e9 (some thirty
// years): a deadline beyond is no deadline.
bool read_seconds(const char* text, double& seconds);
option_rule seconds_rule(double& seconds);
option_rule seconds_rule(bigtime_t& microseconds);

// COLSxROWS within the modules' sizes, as parse_display_size reads it.
option_rule display_size_rule(int32& columns, int32& rows);

// Any text but the empty one.
option_rule name_rule(std::string& name);

// A decimal whole number from lowest to highest; `takes` says that range in the option's words.
option_rule number_rule(int32& value, int32 lowest, int32 highest, const char* takes);

// "on" or "off".
option_rule on_off_rule(bool& on);
option_rule on_off_rule(std::optional<bool>& on);
