// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <optional>

// The gain between the sound's band levels and the bars' height: with 0 dB a band at full scale
// reaches the top. Fixed when the user gives it; otherwise automatic, as a spectrum analyser's
// sensitivity often is: it rises fast until the sound it follows first reaches the top, then
// comes down quickly whenever that stands over the top and goes back up slowly while it does
// not. So the sound stands at the top for about kRise / (kRise + kFall) of the time, whatever
// the music, without sitting there, and a steady tone stands at the top whatever its level.
// Silence leaves it where it is, so music that comes back after a pause is shown as before.
class CLevelGain
{
public:
	static constexpr float kStartDb = 0.0f;
	static constexpr float kSettlingRiseDbPerSecond = 60.0f;
	static constexpr float kRiseDbPerSecond = 3.5f;
	static constexpr float kFallDbPerSecond = 10.0f;
	// Never more: hiss 40 dB under full scale does not fill the bars.
	static constexpr float kMaxDb = 40.0f;
	static constexpr float kMinDb = -20.0f;

	// No fixed gain: automatic.
	explicit CLevelGain(std::optional<float> fixedDb = std::nullopt);

	float Db() const { return fDb; }
	bool Automatic() const { return fAutomatic; }
	// One frame of `seconds`: soundDb is what the gain brings to the top, -infinity in silence.
	void Follow(float soundDb, float seconds);

private:
	bool fAutomatic;
	bool fSettled = false;
	float fDb;
};
