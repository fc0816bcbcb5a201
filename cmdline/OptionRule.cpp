// SPDX-License-Identifier: GPL-2.0-or-later

#include "OptionRule.h"

#include <module/DisplaySize.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Each factory pairs the words for what an option takes with a lambda that parses the text and
// stores the result through a captured reference, so the caller's variable must outlive the rule.
// A refused value leaves that variable as it was, except that the size rule leaves this to
// parse_display_size.
constexpr double kMaxSeconds = 1e9;

bool read_on_off(const char* text, bool& on)
{
	if (strcmp(text, "on") != 0 && strcmp(text, "off") != 0)
		return false;
	on = strcmp(text, "on") == 0;
	return true;
}

} // namespace

bool read_seconds(const char* text, double& seconds)
{
	char* end;
	const double value = strtod(text, &end);
	// Empty text stops at its start and "5s" stops at the "s". NaN needs the isfinite test, since
	// it would pass both comparisons.
	if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0 || value > kMaxSeconds)
		return false;
	seconds = value;
	return true;
}

option_rule seconds_rule(double& seconds)
{
	return {"a number of seconds above 0",
	        [&seconds](const char* value, std::string&) { return read_seconds(value, seconds); }};
}

option_rule seconds_rule(bigtime_t& microseconds)
{
	return {"a number of seconds above 0", [&microseconds](const char* value, std::string&) {
		        double seconds;
		        if (!read_seconds(value, seconds))
			        return false;
		        // The 1e9 cap keeps the product within 1e15, which a 64-bit count holds; 1.5 gives
		        // 1500000.
		        microseconds = bigtime_t(seconds * 1e6);
		        return true;
	        }};
}

option_rule display_size_rule(int32& columns, int32& rows)
{
	return {"COLSxROWS, " kDisplaySizeRule, [&columns, &rows](const char* value, std::string&) {
		        return parse_display_size(value, columns, rows);
	        }};
}

option_rule name_rule(std::string& name)
{
	return {"a name", [&name](const char* value, std::string&) {
		        if (value[0] == '\0')
			        return false;
		        name = value;
		        return true;
	        }};
}

option_rule number_rule(int32& value, int32 lowest, int32 highest, const char* takes)
{
	return {takes, [&value, lowest, highest](const char* text, std::string&) {
		        char* end;
		        // strtol reports overflow through errno but never clears it, so an older error
		        // would refuse a good number.
		        errno = 0;
		        const long number = strtol(text, &end, 10);
		        if (errno != 0 || end == text || *end != '\0' || number < lowest ||
		            number > highest)
			        return false;
		        // The range was checked as a long, so narrowing cannot change the number.
		        value = int32(number);
		        return true;
	        }};
}

option_rule on_off_rule(bool& on)
{
	return {"on or off", [&on](const char* value, std::string&) { return read_on_off(value, on); }};
}

option_rule on_off_rule(std::optional<bool>& on)
{
	return {"on or off", [&on](const char* value, std::string&) {
		        bool given;
		        if (!read_on_off(value, given))
			        return false;
		        // Assigned only after a good reading, so an empty optional still means that no
		        // value was accepted, distinct from "off".
		        on = given;
		        return true;
	        }};
}
