// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Type codes of message fields and flattened data.

#include <SupportDefs.h>

enum
{
	B_ANY_TYPE = 'ANYT',
	B_BOOL_TYPE = 'BOOL',
	B_INT8_TYPE = 'BYTE',
	B_INT16_TYPE = 'SHRT',
	B_INT32_TYPE = 'LONG',
	B_INT64_TYPE = 'LLNG',
	B_UINT8_TYPE = 'UBYT',
	B_UINT16_TYPE = 'USHT',
	B_UINT32_TYPE = 'ULNG',
	B_UINT64_TYPE = 'ULLG',
	B_FLOAT_TYPE = 'FLOT',
	B_DOUBLE_TYPE = 'DBLE',
	B_STRING_TYPE = 'CSTR',
	B_RAW_TYPE = 'RAWT',
	B_POINTER_TYPE = 'PNTR',
	B_MESSENGER_TYPE = 'MSNG',
	B_MESSAGE_TYPE = 'MSGG',
	B_POINT_TYPE = 'BPNT',
	B_RECT_TYPE = 'RECT',
	B_REF_TYPE = 'RREF',
	B_RGB_COLOR_TYPE = 'RGBC',
	B_MIME_TYPE = 'MIME',
};
