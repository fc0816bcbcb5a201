#pragma once

#include <SupportDefs.h>

#include <cstddef>
#include <cstring>
#include <string_view>

// The player's song information record, copied whole and never changed here. Bytes 0-11 are
// the player's own; the title starts at byte 12 and ends at the first NUL within the record.
struct FrontEndInfo
{
	uint8 fPlayerData[12];
	char fTitle[104];

	// The title, never read past the record: a record without a NUL gives all 104 bytes.
	std::string_view Title() const { return {fTitle, strnlen(fTitle, sizeof(fTitle))}; }
};

static_assert(sizeof(FrontEndInfo) == 116, "the player sends 116-byte records");
static_assert(offsetof(FrontEndInfo, fTitle) == 12, "the title starts at byte 12");
