// SPDX-License-Identifier: GPL-2.0-or-later
// The player's window off screen, with the real engine: a player on the silent clock, the test
// add-on that records the player's calls, and an emulated module written to through its port.

#include <tests/harness/StallingFile.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WindowTestSupport.h>

#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ModulePicture.h>
#include <mtxorb/view/ModuleView.h>
#include <player/engine/Player.h>
#include <player/engine/PlayerController.h>
#include <player/engine/VisualizationAddOn.h>
#include <player/window/PlayerSettings.h>
#include <player/window/PlayerWindow.h>
#include <player/window/ProgressBar.h>
#include <player/window/TitleView.h>

#include <Button.h>
#include <Screen.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace {

// Half a minute of quiet at 8 kHz: long enough to still play while a test looks. An endless
// one gives its quiet at the pace it is heard, as a followed source does.
class CQuietSource : public IAudioSource
{
public:
	explicit CQuietSource(std::string title, bool endless = false)
	    : fTitle(std::move(title)), fEndless(endless)
	{
	}
	int32 SampleRate() const override { return 8000; }
	int32 Channels() const override { return 1; }
	int64 FrameCount() const override { return fEndless ? -1 : 30 * 8000; }
	const std::string& Title() const override { return fTitle; }
	int64 Read(float* samples, int64 frames) override
	{
		if (fEndless)
			snooze(frames * 1000000 / SampleRate());
		else
			frames = std::min(frames, FrameCount() - fPosition);
		std::fill(samples, samples + frames, 0.0f);
		fPosition += frames;
		return frames;
	}

private:
	std::string fTitle;
	bool fEndless;
	int64 fPosition = 0;
};

CPlayer::Track quiet_track(const std::string& title)
{
	return {title, "", [title](std::string&) { return std::make_unique<CQuietSource>(title); }};
}

// What reached the module's port, written the way a driver would.
bool write_to_port(const std::string& path, const std::string& bytes)
{
	const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return false;
	const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
	close(fd);
	return written;
}

class PlayerWindowTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string error;
		fAddOn = CVisualizationAddOn::Load(RECORDER_ADDON, error);
		ASSERT_NE(fAddOn, nullptr) << error;
		ASSERT_EQ(fEmulator.InitCheck(), B_OK);
		fPlayer = std::make_unique<CPlayer>(
		    std::vector<CPlayer::Track>{quiet_track("First song"), quiet_track("Second song")},
		    fOutput, fState, [](const VisAudioInfoStruct&) {}, [](const SongInfoStruct&) {},
		    CPlayer::Options());
		fController = std::make_unique<CPlayerController>(*fPlayer, *fAddOn, true);
		fPlayer->Start([this] { fFinished = true; });
		ASSERT_TRUE(wait_for([this] { return fState.Get().track == 1; }));
	}
	void TearDown() override
	{
		CPlayerWindow::Close(fWindow);
		EXPECT_TRUE(wait_for_window_to_close(fWindow));
		fPlayer->Quit();
		fPlayer->Wait();
		fController->WaitForDialogs();
	}

	void Open(bool withLcd = true)
	{
		CPlayerWindow* window =
		    new CPlayerWindow(*fController, fState, withLcd ? &fEmulator : NULL);
		fWindow = BMessenger(window);
		window->Show();
		ASSERT_TRUE(sync_window(fWindow));
	}
	template <typename View, typename Get> auto ReadView(const char* viewName, Get get)
	{
		CWindowLock lock(fWindow);
		return get(dynamic_cast<View*>(lock.FindView(viewName)));
	}
	std::vector<std::string> Calls() { return lines_of(read_file(fLog)); }
	size_t Count(const std::string& call)
	{
		const std::vector<std::string> calls = Calls();
		return std::count(calls.begin(), calls.end(), call);
	}
	bool Called(const std::string& call) { return Count(call) > 0; }
	BRect Frame()
	{
		CWindowLock lock(fWindow);
		return lock.Window() != NULL ? lock.Window()->Frame() : BRect();
	}

	CTemporaryFolder fTemporary{kXdgConfig};
	std::string fLog = fTemporary / "calls";
	CScopedEnvironment fCallLog{"GLOWBAR_RECORDER_LOG", fLog};
	CModuleEmulator fEmulator{20, 2};
	CSilentOutput fOutput;
	CPlayerState fState;
	std::unique_ptr<CVisualizationAddOn> fAddOn;
	std::unique_ptr<CPlayer> fPlayer;
	std::unique_ptr<CPlayerController> fController;
	std::atomic<bool> fFinished = false;
	BMessenger fWindow;
};

} // namespace

TEST_F(PlayerWindowTest, ButtonsAndTheTerminalsKeysWorkThePlayer)
{
	Open();
	auto label = [this] {
		return ReadView<BButton>("play",
		                         [](BButton* button) { return std::string(button->Label()); });
	};
	EXPECT_EQ(label(), "Pause");
	// The keys work wherever the focus is.
	ASSERT_EQ(post_key(fWindow, B_TAB), B_OK);

	struct Step
	{
		const char* button; // clicked, or NULL: the key is typed
		char key;
		std::function<bool()> done;
	} steps[] = {
	    {"play", 0, [&] { return fState.Get().paused && label() == "Play"; }},
	    {"play", 0, [&] { return !fState.Get().paused && label() == "Pause"; }},
	    {NULL, ' ', [&] { return fState.Get().paused && label() == "Play"; }},
	    {NULL, ' ', [&] { return !fState.Get().paused; }},
	    {"next", 0, [&] { return fState.Get().track == 2; }},
	    {NULL, 'b', [&] { return fState.Get().track == 1; }},
	    {NULL, 'n', [&] { return fState.Get().track == 2; }},
	    {"prefs", 0, [&] { return Called("prefs"); }},
	    {"about", 0, [&] { return Called("about"); }},
	    {NULL, 'p', [&] { return Count("prefs") == 2; }},
	    {NULL, 'a', [&] { return Count("about") == 2; }},
	};
	for (const Step& step : steps) {
		if (step.button != NULL)
			ASSERT_EQ(post_click_on_view(fWindow, step.button), B_OK);
		else
			ASSERT_EQ(post_key(fWindow, step.key), B_OK);
		EXPECT_TRUE(wait_for(step.done))
		    << (step.button != NULL ? step.button : "key") << " '" << step.key << "'";
		// Each dialog call has returned before the next one is asked for.
		fController->WaitForDialogs();
	}
	ASSERT_EQ(post_key(fWindow, 'q'), B_OK);
	EXPECT_TRUE(wait_for([this] { return fFinished.load(); }));
}

TEST_F(PlayerWindowTest, LcdPictureFollowsTheEmulatedScreen)
{
	Open();
	auto litAt = [this](int32 column, int32 x, int32 y) {
		BRect picture;
		{
			CWindowLock lock(fWindow);
			CModuleView* view = dynamic_cast<CModuleView*>(lock.FindView("lcd"));
			picture = view->ConvertToWindow(view->PictureFrame());
		}
		const CModuleGeometry geometry(20, 2, picture.Width() + 1, picture.Height() + 1);
		const picture_rect dot = geometry.Dot(column, 0, x, y);
		window_image image;
		if (!sync_window(fWindow) || !get_window_image(fWindow, &image))
			return false;
		const rgb_color shown = image.PixelAt(int32(picture.left + dot.x + dot.width / 2),
		                                      int32(picture.top + dot.y + dot.height / 2));
		// Lit dots are dark on the green glass.
		return shown.green < 100;
	};
	// The top dot in the middle of an 'A'.
	EXPECT_FALSE(litAt(0, 2, 0));
	ASSERT_TRUE(write_to_port(fEmulator.SlavePath(), "A"));
	EXPECT_TRUE(wait_for([&] { return litAt(0, 2, 0); }));
	EXPECT_FALSE(litAt(0, 0, 0));
	ASSERT_TRUE(write_to_port(fEmulator.SlavePath(), "\xfe\x58")); // clear
	EXPECT_TRUE(wait_for([&] { return !litAt(0, 2, 0); }));
}

TEST_F(PlayerWindowTest, TitleAndProgressFollowThePlayer)
{
	Open();
	auto title = [this] {
		return ReadView<CTitleView>("title", [](CTitleView* view) { return view->Text(); });
	};
	auto progress = [this] {
		return ReadView<CProgressBar>("progress", [](CProgressBar* bar) { return bar->Value(); });
	};
	EXPECT_TRUE(wait_for([&] { return title() == "1/2  First song"; }));
	EXPECT_TRUE(wait_for([&] { return progress() > 0; }));
	const CPlayerState::Snapshot state = fState.Get();
	EXPECT_NEAR(progress(), double(state.elapsed) / state.total, 0.05);
	fController->Next();
	EXPECT_TRUE(wait_for([&] { return title() == "2/2  Second song"; }));
}

TEST_F(PlayerWindowTest, WithoutAnEmulatorThereIsNoLcdPicture)
{
	Open(false);
	CWindowLock lock(fWindow);
	EXPECT_EQ(lock.FindView("lcd"), nullptr);
	for (const char* name : {"title", "progress", "play", "next", "prefs", "about"})
		EXPECT_NE(lock.FindView(name), nullptr) << name;
	EXPECT_LT(lock.Window()->Bounds().Height(), 150);
}

TEST_F(PlayerWindowTest, PictureGrowsWithTheWindowAndThePlaceIsKeptForTheNextRun)
{
	Open();
	BRect grown = Frame();
	grown.OffsetTo(40, 50);
	grown.right += 300;
	grown.bottom += 100;
	float pictureHeight = 0;
	{
		CWindowLock lock(fWindow);
		pictureHeight = lock.FindView("lcd")->Bounds().Height();
		lock.Window()->MoveTo(grown.LeftTop());
		lock.Window()->ResizeTo(grown.Width(), grown.Height());
		EXPECT_EQ(lock.FindView("lcd")->Bounds().Height(), pictureHeight + 100);
	}
	CPlayerWindow::Close(fWindow);
	ASSERT_TRUE(wait_for_window_to_close(fWindow));

	Open();
	EXPECT_EQ(Frame(), grown);
	CPlayerWindow::Close(fWindow);
	ASSERT_TRUE(wait_for_window_to_close(fWindow));
	CPlayerSettings saved;
	ASSERT_EQ(saved.Read(), B_OK);
	EXPECT_EQ(saved.fWindowFrame, grown);
}

TEST_F(PlayerWindowTest, SavedFramesThatCannotServeAreMended)
{
	Open();
	const BRect natural = Frame();
	CPlayerWindow::Close(fWindow);
	ASSERT_TRUE(wait_for_window_to_close(fWindow));
	const BRect screen = BScreen().Frame();
	constexpr float kInfinity = std::numeric_limits<float>::infinity();

	struct Case
	{
		const char* what;
		BRect saved;
		std::function<bool(BRect)> holds;
	} cases[] = {
	    {"too small", BRect(20, 30, 40, 40),
	     [&](BRect frame) { return frame.LeftTop() == BPoint(20, 30); }},
	    {"off the screen", BRect(5000, 5000, 5000 + natural.Width(), 5000 + natural.Height()),
	     [&](BRect frame) { return screen.Contains(frame); }},
	    {"larger than the screen", BRect(10, 20, 1e9, 1e9),
	     [&](BRect frame) { return screen.Contains(frame); }},
	    {"beyond every number", BRect(-kInfinity, -kInfinity, kInfinity, kInfinity),
	     [&](BRect frame) { return screen.Contains(frame); }},
	};
	for (const Case& c : cases) {
		CPlayerSettings settings;
		settings.fWindowFrame = c.saved;
		ASSERT_EQ(settings.Write(), B_OK);
		Open();
		const BRect frame = Frame();
		EXPECT_TRUE(c.holds(frame)) << c.what << ": " << frame.left << "," << frame.top << " "
		                            << frame.Width() << "x" << frame.Height();
		{
			// Every control shows whole, and some of the LCD.
			CWindowLock lock(fWindow);
			const BRect bounds = lock.Window()->Bounds();
			for (const char* name : {"title", "progress", "play", "next", "prefs", "about"})
				EXPECT_TRUE(bounds.Contains(lock.FindView(name)->Frame()))
				    << c.what << ": " << name;
			EXPECT_GE(lock.FindView("lcd")->Bounds().Height(), 20) << c.what;
		}
		CPlayerWindow::Close(fWindow);
		ASSERT_TRUE(wait_for_window_to_close(fWindow));
	}
	// A damaged file leaves the window at its natural size.
	std::ofstream(fTemporary.ConfigHome() + "/glowbar/player.settings") << "not a message";
	Open();
	EXPECT_EQ(Frame().Width(), natural.Width());
	EXPECT_EQ(Frame().Height(), natural.Height());
	CPlayerWindow::Close(fWindow);
	ASSERT_TRUE(wait_for_window_to_close(fWindow));
}

TEST_F(PlayerWindowTest, AFifoInPlaceOfItsSettingsIsNeitherWaitedOnNorWrittenThrough)
{
	const std::string path = fTemporary.ConfigHome() + "/glowbar/player.settings";
	std::filesystem::create_directories(fTemporary.ConfigHome() + "/glowbar");
	CFifoFile fifo(path);
	ASSERT_TRUE(fifo.IsValid());
	CPlayerSettings settings;
	status_t status = B_OK;
	EXPECT_TRUE(returns_in_time([&] { status = settings.Read(); }, [&] { fifo.Release(); }));
	EXPECT_EQ(status, B_NOT_A_MESSAGE);

	// The window saves its place as it closes.
	Open();
	bool closed = false;
	EXPECT_TRUE(returns_in_time(
	    [&] {
		    CPlayerWindow::Close(fWindow);
		    closed = wait_for_window_to_close(fWindow);
	    },
	    [&] { fifo.Release(); }));
	EXPECT_TRUE(closed);
	EXPECT_EQ(std::filesystem::status(path).type(), std::filesystem::file_type::fifo);
}

TEST_F(PlayerWindowTest, ClosingTheWindowQuitsThePlayerAndKeepsItsPlace)
{
	Open();
	ASSERT_EQ(fWindow.SendMessage(B_QUIT_REQUESTED), B_OK); // as the close box does
	EXPECT_TRUE(wait_for_window_to_close(fWindow));
	EXPECT_TRUE(wait_for([this] { return fFinished.load(); }));
	CPlayerSettings saved;
	EXPECT_EQ(saved.Read(), B_OK);
	EXPECT_TRUE(saved.fWindowFrame.IsValid());
}

TEST_F(PlayerWindowTest, ResizedSmallerItKeepsEveryButtonWhole)
{
	Open();
	CWindowLock lock(fWindow);
	lock.Window()->ResizeTo(50, 40);
	const BRect bounds = lock.Window()->Bounds();
	EXPECT_GT(bounds.Width(), 50);
	EXPECT_GT(bounds.Height(), 40);
	for (const char* name : {"title", "progress", "play", "next", "prefs", "about"})
		EXPECT_TRUE(bounds.Contains(lock.FindView(name)->Frame())) << name;
	EXPECT_GE(lock.FindView("lcd")->Bounds().Height(), 20);
}

TEST_F(PlayerWindowTest, TheTimesLineUpWithTheTitleAndTheButtons)
{
	Open();
	ASSERT_TRUE(wait_for([this] { return fState.Get().elapsed > 0; }));
	BRect title, progress, play;
	{
		CWindowLock lock(fWindow);
		title = lock.FindView("title")->Frame();
		progress = lock.FindView("progress")->Frame();
		play = lock.FindView("play")->Frame();
	}
	EXPECT_EQ(progress.left, title.left);
	EXPECT_EQ(play.left, title.left);
	EXPECT_EQ(progress.right, title.right);
	ASSERT_TRUE(sync_window(fWindow));
	window_image image;
	ASSERT_TRUE(get_window_image(fWindow, &image));
	// The first and last columns of text in a strip of the window.
	const auto ink_columns = [&](BRect strip) {
		int32 first = image.width, last = -1;
		for (int32 y = int32(strip.top); y <= int32(strip.bottom); y++)
			for (int32 x = 0; x < image.width; x++)
				if (image.PixelAt(x, y).red < 100) {
					first = std::min(first, x);
					last = std::max(last, x);
				}
		return std::pair{first, last};
	};
	const auto [titleFirst, titleLast] = ink_columns(title);
	const auto [timesFirst, timesLast] = ink_columns(progress);
	// Within a glyph's side bearing of the title's first letter and of the row's right edge.
	EXPECT_NEAR(timesFirst, titleFirst, 2);
	EXPECT_NEAR(timesLast, progress.right, 2);
}

// Following a source there is no next track: the Next button is off while it plays.
TEST_F(PlayerWindowTest, TheNextButtonIsOffWhileASourceWithoutAnEndPlays)
{
	Open();
	const auto nextEnabled = [](const BMessenger& window) {
		CWindowLock lock(window);
		BButton* next = dynamic_cast<BButton*>(lock.FindView("next"));
		return next != NULL && next->IsEnabled();
	};
	EXPECT_TRUE(nextEnabled(fWindow));

	CSilentOutput output;
	CPlayerState state;
	CPlayer following(
	    {{"followed", "",
	      [](std::string&) -> std::unique_ptr<IAudioSource> {
		      return std::make_unique<CQuietSource>("", true);
	      }}},
	    output, state, [](const VisAudioInfoStruct&) {}, [](const SongInfoStruct&) {},
	    CPlayer::Options());
	CPlayerController controller(following, *fAddOn, true);
	following.Start(nullptr);
	CPlayerWindow* window = new CPlayerWindow(controller, state, NULL);
	const BMessenger messenger(window);
	window->Show();
	EXPECT_TRUE(wait_for([&] { return !nextEnabled(messenger); }));
	CPlayerWindow::Close(messenger);
	EXPECT_TRUE(wait_for_window_to_close(messenger));
	following.Quit();
	following.Wait();
}
