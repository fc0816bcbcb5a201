// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerState.h"

// Each setter changes the one snapshot under the lock, and Get copies it whole under the same
// lock, so a view never sees a new title with the previous track's total.
CPlayerState::Snapshot CPlayerState::Get() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fSnapshot;
}

void CPlayerState::SetTrack(const std::string& title, bigtime_t total, int32 track,
                            int32 trackCount)
{
	std::lock_guard<std::mutex> lock(fLock);
	fSnapshot.title = title;
	fSnapshot.total = total;
	// Otherwise the previous track's time would stand against the new total until the next
	// SetElapsed.
	fSnapshot.elapsed = 0;
	fSnapshot.track = track;
	fSnapshot.trackCount = trackCount;
}

void CPlayerState::SetElapsed(bigtime_t elapsed)
{
	std::lock_guard<std::mutex> lock(fLock);
	fSnapshot.elapsed = elapsed;
}

void CPlayerState::SetPaused(bool paused)
{
	std::lock_guard<std::mutex> lock(fLock);
	fSnapshot.paused = paused;
}

void CPlayerState::SetEnded()
{
	std::lock_guard<std::mutex> lock(fLock);
	fSnapshot.ended = true;
	fSnapshot.paused = false;
}
