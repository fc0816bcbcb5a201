// SPDX-License-Identifier: GPL-2.0-or-later

#include "LevelGain.h"

#include <algorithm>
#include <cmath>

CLevelGain::CLevelGain(std::optional<float> fixedDb)
    : fAutomatic(!fixedDb.has_value()), fDb(fixedDb.value_or(kStartDb))
{
}

void CLevelGain::Follow(float soundDb, float seconds)
{
	// Without the finite check, silence would keep raising an unsettled gain.
	if (!fAutomatic || !std::isfinite(soundDb))
		return;
	const float over = soundDb + fDb;
	// At 60 frames a second, a sound at -30 dB climbs 1 dB a frame; the min keeps it from
	// overshooting.
	if (!fSettled) {
		if (over >= 0.0f)
			fSettled = true;
		else
			fDb += std::min(-over, kSettlingRiseDbPerSecond * seconds);
	}
	if (fSettled)
		fDb += over > 0.0f ? -kFallDbPerSecond * seconds : kRiseDbPerSecond * seconds;
	fDb = std::clamp(fDb, kMinDb, kMaxDb);
}
