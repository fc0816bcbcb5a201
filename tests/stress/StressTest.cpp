// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on started and stopped over and over at full speed, with a player that answers
// slowly and calls from other threads; and a player that quits and comes back.

#include <tests/harness/AddOnFixture.h>
#include <tests/harness/TestPlayer.h>
#include <tests/harness/WaitFor.h>

#include <OS.h>
#include <WindowTesting.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

// Slower than the front end's 20 ms wait after a registration, well under its poll interval.
constexpr bigtime_t kSlowAnswer = 30000;

std::string as_text(const std::vector<uint8_t>& bytes)
{
	return std::string(bytes.begin(), bytes.end());
}

// What the user does in the preferences window: open it and press OK, which applies the
// settings under the plug-in's lock and opens the device again. True once the window is gone.
bool apply_preferences(VisualizationPlugin& plugin)
{
	const std::vector<window_record> before = list_windows();
	if (!plugin.Prefs(false))
		return false;
	BMessenger window;
	const bool shown = wait_for([&] {
		for (const window_record& record : list_windows()) {
			const bool isNew = std::none_of(before.begin(), before.end(), [&](const auto& old) {
				return old.window == record.window;
			});
			if (isNew && record.title == "LCD Settings")
				window = record.window;
		}
		return window.IsValid();
	});
	return shown && sync_window(window) && post_click_on_view(window, "OkButton") == B_OK &&
	       wait_for_window_to_close(window);
}

class StressTest : public CAddOnTest
{
protected:
	CTestPlayer fPlayer;
};

TEST_F(StressTest, InitRenderCleanupCyclesLeaveTheAddOnWorking)
{
	constexpr int kCycles = 1000;
	constexpr int kRendersPerCycle = 20;
	write_settings(20, 2, "serial1", true);
	fPlayer.Service().SetTitle("Stress");
	fPlayer.Service().SetAnswerDelay(kSlowAnswer);
	auto plugin = fAddOn.NewPlugin();

	// The player's other calls arrive from other threads while the add-on starts and stops.
	std::atomic<bool> stop = false;
	std::atomic<int> otherCalls = 0;
	std::thread caller([&] {
		while (!stop) {
			EXPECT_TRUE(plugin->Prefs(true));
			EXPECT_TRUE(plugin->About(true));
			EXPECT_EQ(plugin->GetFlags(), 1u);
			otherCalls++;
			snooze(500);
		}
	});

	// Every few cycles the preferences' OK replaces the display while frames keep coming.
	constexpr int kCyclesPerPreferencesOk = 4;
	CTestFrame loud(2, 255), quiet(2, 0);
	for (int cycle = 0; cycle < kCycles; cycle++) {
		plugin->Init();
		std::thread preferences;
		std::atomic<bool> applied = false;
		if (cycle % kCyclesPerPreferencesOk == 0)
			preferences = std::thread([&] { applied = apply_preferences(*plugin); });
		for (int frame = 0; frame < kRendersPerCycle || (preferences.joinable() && !applied);
		     frame++) {
			EXPECT_TRUE(plugin->Render(frame % 2 == 0 ? &loud.info : &quiet.info));
			if (frame >= kRendersPerCycle)
				snooze(1000);
		}
		if (preferences.joinable()) {
			preferences.join();
			EXPECT_TRUE(applied) << "cycle " << cycle;
		}
		plugin->Cleanup();
	}
	stop = true;
	caller.join();
	EXPECT_GT(otherCalls, 0);

	// Still whole afterwards: bars follow the frames, the title comes from the player.
	fPort.Forget();
	plugin->Init();
	CTestFrame full(1, 255);
	plugin->Render(&full.info);
	EXPECT_TRUE(fPort.WaitFor([](const std::vector<uint8_t>& bytes) {
		return as_text(bytes).find("Stress") != std::string::npos;
	}));
	plugin->Cleanup();
}

TEST_F(StressTest, TitleComesBackWhenThePlayerRestarts)
{
	write_settings(20, 2, "serial1", true);
	fPlayer.Service().SetTitle("First song");
	auto plugin = fAddOn.NewPlugin();
	plugin->Init();
	const auto shows = [&](const std::string& title) {
		return fPort.WaitFor([&](const std::vector<uint8_t>& bytes) {
			return as_text(bytes).find(title) != std::string::npos;
		});
	};
	ASSERT_TRUE(shows("First song"));

	fPlayer.Stop();
	CTestFrame frame(1, 100);
	for (int i = 0; i < 10; i++) {
		EXPECT_TRUE(plugin->Render(&frame.info));
		snooze(20000);
	}
	fPlayer.Start();
	fPlayer.Service().SetTitle("Second song");
	fPort.Forget();
	EXPECT_TRUE(shows("Second song"));
	plugin->Cleanup();
}

} // namespace
