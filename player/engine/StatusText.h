// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/PlayerState.h>

#include <SupportDefs.h>

#include <string>

// Minutes and seconds, "m:ss"; "-:--" for an unknown time.
std::string format_play_time(bigtime_t time);

// Text cut to at most columns characters, counting UTF-8 sequences as one.
std::string fit_to_width(const std::string& text, int32 columns);

// The lines under the LCD picture in the terminal, each at most width columns: the track,
// elapsed and total time around a progress bar, and the keys.
std::string render_status(const CPlayerState::Snapshot& state, int32 width, bool prefsKey);
