#include <addon/display/SerialDisplay.h>

int32 data_rate_in_bps(data_rate rate)
{
	return int32(data_rate_bits_per_second(rate));
}
