// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <mutex>
#include <string>

// What the player is doing, for the views that show it (the terminal, a window): the player's
// thread writes it, views take snapshots whenever they redraw.
class CPlayerState
{
public:
	struct Snapshot
	{
		std::string title;
		bigtime_t elapsed = 0; // of the track heard, in microseconds
		bigtime_t total = -1;  // -1 when unknown
		bool paused = false;
		int32 track = 0; // 1-based; 0 before the first track
		int32 trackCount = 0;
		bool ended = false; // the last track is over, or was skipped
	};

	Snapshot Get() const;
	void SetTrack(const std::string& title, bigtime_t total, int32 track, int32 trackCount);
	void SetElapsed(bigtime_t elapsed);
	void SetPaused(bool paused);
	void SetEnded();

private:
	mutable std::mutex fLock;
	Snapshot fSnapshot; // guarded by fLock
};
