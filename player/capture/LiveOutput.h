// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/AudioOutput.h>

// Where live sound goes: nowhere, for it has been heard already when it is captured. Each frame
// counts as heard once written, so the spectrum follows the capture's own clock rather than
// drifting against the system's; while paused nothing more counts as heard.
class CLiveOutput : public IAudioOutput
{
public:
	status_t Begin(int32, int32) override
	{
		fWritten = fHeard = 0;
		return B_OK;
	}
	void Write(const float*, int32 frames) override
	{
		fWritten += frames;
		if (!fPaused)
			fHeard = fWritten;
	}
	int64 HeardFrames() override { return fHeard; }
	void SetPaused(bool paused) override
	{
		fPaused = paused;
		if (!paused)
			fHeard = fWritten;
	}

private:
	int64 fWritten = 0;
	int64 fHeard = 0;
	bool fPaused = false;
};
