#include <addon/display/SerialDisplay.h>

int32 data_rate_in_bps(data_rate rate)
{
	// In the order of the enumeration, which puts 31250 after 230400.
	static constexpr int32 kBitsPerSecond[] = {0,     50,    75,    110,    134,    150,  200,
	                                           300,   600,   1200,  1800,   2400,   4800, 9600,
	                                           19200, 38400, 57600, 115200, 230400, 31250};
	const int32 index = static_cast<int32>(rate);
	if (index < 0 || index >= static_cast<int32>(sizeof(kBitsPerSecond) / sizeof(int32)))
		return 0;
	return kBitsPerSecond[index];
}
