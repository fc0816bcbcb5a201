#pragma once

#include <SupportDefs.h>

#include <termios.h>

// The terminal's speed codes and the rates they stand for.
// 0 for B0 and for codes without a rate.
int32 bits_per_second(speed_t speed);
// False when no speed code gives exactly that rate.
bool speed_for_bits_per_second(int32 bitsPerSecond, speed_t& speed);
