/*
 * Translates termios speed codes to bits per second and back by searching one table in both
 * directions, so a rate it lists survives the round trip.
 */
#include "LineSpeed.h"

namespace {

struct speed_entry
{
	speed_t speed;
	int32 bitsPerSecond;
};

// B0 is left out, so bits_per_second falls through to 0 for it as for an unlisted code.
constexpr speed_entry kSpeeds[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
    {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
    {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
    {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
    {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
    {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
    {B3500000, 3500000}, {B4000000, 4000000},
};

} // namespace

int32 bits_per_second(speed_t speed)
{
	for (const speed_entry& entry : kSpeeds) {
		if (entry.speed == speed)
			return entry.bitsPerSecond;
	}
	return 0;
}

bool speed_for_bits_per_second(int32 bitsPerSecond, speed_t& speed)
{
	for (const speed_entry& entry : kSpeeds) {
		if (entry.bitsPerSecond == bitsPerSecond) {
			speed = entry.speed;
			return true;
		}
	}
	// The caller's speed is left as it was; 14400, for one, ends here.
	return false;
}
