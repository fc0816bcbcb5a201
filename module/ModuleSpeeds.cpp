// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleSpeeds.h"

#include <algorithm>
#include <utility>

namespace {

struct speed_entry
{
	int32 bitsPerSecond;
	uint8 byte;
};

// Each speed and each byte occurs once within a table, so a search has one answer in either
// direction. Between the tables the bytes clash: 0x33 is 38400 here, while the same byte, written
// 51, is 19200 in kCurrentTable.
constexpr speed_entry kLegacyTable[] = {
    {9600, 0xCF},  {14400, 0x8A}, {19200, 0x67}, {28800, 0x44},
    {38400, 0x33}, {57600, 0x22}, {76800, 0x19}, {115200, 0x10},
};

constexpr speed_entry kCurrentTable[] = {
    {1200, 83},  {2400, 41},  {4800, 207}, {9600, 103}, {19200, 51},
    {28800, 34}, {38400, 25}, {57600, 16}, {115200, 8},
};

// Returns a pointer into one of the constant tables, which stays valid for the whole run, or null
// when no entry matches. A manual other than Legacy searches the current table.
template <typename Match> const speed_entry* find_entry(ModuleManual manual, Match match)
{
	const speed_entry* begin =
	    manual == ModuleManual::Legacy ? std::begin(kLegacyTable) : std::begin(kCurrentTable);
	const speed_entry* end =
	    manual == ModuleManual::Legacy ? std::end(kLegacyTable) : std::end(kCurrentTable);
	const speed_entry* found = std::find_if(begin, end, match);
	return found != end ? found : nullptr;
}

} // namespace

bool is_module_speed(int32 bitsPerSecond)
{
	return std::find(kModuleSpeeds.begin(), kModuleSpeeds.end(), bitsPerSecond) !=
	       kModuleSpeeds.end();
}

data_rate module_data_rate(int32 bitsPerSecond)
{
	// The test comes before the cast, so a negative number never turns into a large unsigned rate.
	return is_module_speed(bitsPerSecond) ? data_rate_for_bits_per_second(uint32(bitsPerSecond))
	                                      : B_19200_BPS;
}

std::optional<ModuleManual> module_manual_named(std::string_view name)
{
	// The match is exact and case-sensitive: "Legacy" names no manual.
	if (name == "legacy")
		return ModuleManual::Legacy;
	if (name == "current")
		return ModuleManual::Current;
	return std::nullopt;
}

const char* module_manual_name(ModuleManual manual)
{
	return manual == ModuleManual::Legacy ? "legacy" : "current";
}

std::optional<uint8> speed_byte(ModuleManual manual, int32 bitsPerSecond)
{
	// 14400 has a byte in the legacy table only, 1200 in the current one only.
	const speed_entry* entry =
	    find_entry(manual, [&](const speed_entry& e) { return e.bitsPerSecond == bitsPerSecond; });
	return entry != nullptr ? std::optional<uint8>(entry->byte) : std::nullopt;
}

std::optional<int32> speed_of_byte(ModuleManual manual, uint8 byte)
{
	const speed_entry* entry =
	    find_entry(manual, [&](const speed_entry& e) { return e.byte == byte; });
	return entry != nullptr ? std::optional<int32>(entry->bitsPerSecond) : std::nullopt;
}
