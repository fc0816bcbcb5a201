#pragma once

// The player's "FrontEnd" messaging interface: a client registers with the running player and
// is answered with a messenger, then asks that messenger for the song information record.

#include <SupportDefs.h>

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
