// SPDX-License-Identifier: GPL-2.0-or-later

#include "LineTiming.h"

#include <addon/display/SerialDisplay.h>

namespace {

constexpr int32 kFallbackBitsPerSecond = 19200;

} // namespace

int32 bits_per_character(BSerialPort& port)
{
	const int32 dataBits = port.DataBits() == B_DATA_BITS_7 ? 7 : 8;
	const int32 parityBits = port.ParityMode() == B_NO_PARITY ? 0 : 1;
	const int32 stopBits = port.StopBits() == B_STOP_BITS_2 ? 2 : 1;
	return 1 + dataBits + parityBits + stopBits;
}

bigtime_t line_time_us(int64 characters, int32 bitsPerSecond, int32 bitsPerCharacter)
{
	if (bitsPerSecond <= 0)
		bitsPerSecond = kFallbackBitsPerSecond;
	const int64 bits = characters * bitsPerCharacter;
	return (bits * 1000000 + bitsPerSecond - 1) / bitsPerSecond;
}

bigtime_t line_time_us(int64 characters, BSerialPort& port)
{
	return line_time_us(characters, data_rate_in_bps(port.DataRate()), bits_per_character(port));
}
