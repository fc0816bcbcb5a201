// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Shared helpers of the window tests: a window that runs off screen, and a handler that
// collects the messages it receives so a test can wait for them.

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>
#include <WindowTesting.h>

#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

// Collects the what codes of the messages it receives, in its own looper.
class CMessageCollector : public BLooper
{
public:
	CMessageCollector() : BLooper("collector") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fReceived.push_back(*message);
	}
	std::vector<BMessage> Received()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fReceived;
	}
	size_t Count(uint32 what)
	{
		size_t count = 0;
		for (const BMessage& message : Received())
			count += message.what == what;
		return count;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fReceived; // guarded by fLock
};

inline void quit_looper(BLooper* looper)
{
	if (looper->Lock())
		looper->Quit();
}

inline bool same_rgb(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline ::testing::AssertionResult pixel_is(const window_image& image, int32 x, int32 y,
                                           rgb_color expected)
{
	rgb_color found = image.PixelAt(x, y);
	if (same_rgb(found, expected))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure()
	       << "pixel (" << x << ", " << y << ") is " << (int)found.red << "," << (int)found.green
	       << "," << (int)found.blue << ", expected " << (int)expected.red << ","
	       << (int)expected.green << "," << (int)expected.blue;
}
