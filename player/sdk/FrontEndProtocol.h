// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The player's "FrontEnd" messaging interface, shared by the player and its clients: a client
// registers with the running player by its signature and is answered with a messenger, then
// asks that messenger for the song information record.

#include <SupportDefs.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#define KVAMP_APP_SIGNATURE "application/x-vnd.Vandrel-KvAmp"

enum
{
	MSG_FRONTEND_REGISTER = 'KvAm', // to the player; answered with "Msgr"
	MSG_FRONTEND_INFO = 'KvAi',     // to "Msgr"; answered with "Info"
};

// The registration answer's messenger field, B_MESSENGER_TYPE.
#define FRONTEND_MESSENGER_FIELD "Msgr"
// The information answer's record field, B_STRING_TYPE, at least sizeof(FrontEndInfo) bytes.
#define FRONTEND_INFO_FIELD "Info"

// The player's song information record. Bytes 0-11 are the player's own; the title starts at
// byte 12 and ends at the first NUL within the record.
struct FrontEndInfo
{
	uint8 fPlayerData[12];
	char fTitle[104];

	// The title, never read past the record: a record without a NUL gives all 104 bytes.
	std::string_view Title() const { return {fTitle, strnlen(fTitle, sizeof(fTitle))}; }
};

static_assert(sizeof(FrontEndInfo) == 116, "the player sends 116-byte records");
static_assert(offsetof(FrontEndInfo, fTitle) == 12, "the title starts at byte 12");
