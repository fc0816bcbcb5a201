// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/plugin/GlowbarPlugin.h>

#include <addon/dialog/Color.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPort.h>
#include <tests/harness/WindowHarness.h>

#include <Alert.h>
#include <Font.h>
#include <TextView.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char* const kHeading = "Glowbar Plugin\nVersion 1.1\n\n";

struct about_view
{
	std::string text;
	std::vector<int32> offsets;
	std::vector<float> sizes;
	std::vector<std::string> colours;
	char shortcut = 0;
};

about_view read_about(const CWindowDriver& window)
{
	about_view view;
	CWindowLock lock(window.Messenger());
	BAlert* alert = dynamic_cast<BAlert*>(lock.Window());
	if (alert == NULL)
		return view;
	BTextView* textView = alert->TextView();
	view.text = textView->Text();
	view.shortcut = alert->Shortcut(0);
	text_run_array* runs = textView->RunArray(0, textView->TextLength());
	for (int32 i = 0; runs != NULL && i < runs->count; i++) {
		view.offsets.push_back(runs->runs[i].offset);
		view.sizes.push_back(runs->runs[i].font.Size());
		const rgb_color color = runs->runs[i].color;
		view.colours.push_back(std::to_string(color.red) + "," + std::to_string(color.green) + "," +
		                       std::to_string(color.blue) + "," + std::to_string(color.alpha));
	}
	BTextView::FreeRunArray(runs);
	return view;
}

} // namespace

TEST(AboutBoxTest, AboutQuestionShowsNothing)
{
	CTemporaryFolder xdg{kXdgConfig | kXdgRuntime};
	CGlowbar_Plugin plugin;
	EXPECT_TRUE(plugin.About(true));
	EXPECT_TRUE(windows_titled("GlowbarPlugin_About").empty());
}

TEST(AboutBoxTest, AboutShowsTheStyledAlertAndReturnsOnlyOnceItIsClosed)
{
	CTemporaryFolder xdg{kXdgConfig | kXdgRuntime};
	CGlowbar_Plugin plugin;
	std::atomic<bool> returned = false;
	std::atomic<bool> answer = false;
	std::thread player([&] {
		answer = plugin.About(false);
		returned = true;
	});

	BMessenger alert;
	ASSERT_TRUE(wait_for_shown_window("GlowbarPlugin_About", &alert));
	CWindowDriver window(alert);
	ASSERT_TRUE(window.Sync());
	EXPECT_TRUE(window.SaveArtefact("about-box"));
	const about_view about = read_about(window);
	EXPECT_EQ(about.text.rfind(kHeading, 0), 0u) << about.text;
	EXPECT_NE(about.text.back(), '\n');
	EXPECT_EQ(std::count(about.text.begin(), about.text.end(), '\n'), 5);
	// The name line and its newline in 20 point, from "Version 1.1" on the plain font.
	EXPECT_EQ(about.offsets, (std::vector<int32>{0, 15}));
	ASSERT_EQ(about.sizes.size(), 2u);
	EXPECT_EQ(about.sizes[0], 20);
	EXPECT_EQ(about.sizes[1], be_plain_font->Size());
	EXPECT_EQ(about.colours, (std::vector<std::string>{"0,0,0,255", "0,0,0,255"}));
	EXPECT_EQ(about.shortcut, B_ESCAPE);
	EXPECT_FALSE(returned);

	window.PressKey(B_ESCAPE);
	EXPECT_TRUE(window.WaitUntilGone());
	player.join();
	EXPECT_TRUE(answer);
}
