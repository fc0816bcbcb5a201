// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/plugin/PluginPrefView.h>

#include <addon/plugin/GlowbarPlugin.h>
#include <mtxorb/ModuleParser.h>
#include <mtxorb/ModuleScreen.h>
#include <player/sdk/VisStructs.h>
#include <settings/GlowbarSettings.h>
#include <tests/harness/LcddServer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPort.h>
#include <tests/harness/WindowHarness.h>

#include <Button.h>
#include <CheckBox.h>
#include <DeviceFolderForTests.h>
#include <Font.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <SerialPort.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct menu_state
{
	std::vector<std::string> labels;
	std::string marked; // empty when nothing is
	std::string shown;  // what the field shows
};

// The preferences window of a plug-in on a pseudo-terminal published as "serial1", with a
// second one, "lcd-b", to switch to.
class PluginPrefViewTest : public testing::Test
{
protected:
	void TearDown() override { DeletePlugin(); }

	void WriteSettings(int8 width, int8 height, const char* device, bool songInfo)
	{
		CGlowbarSettings settings;
		settings.fDisplayWidth = width;
		settings.fDisplayHeight = height;
		settings.fSerialDevice = device;
		settings.fDisplaySongInfo = songInfo;
		ASSERT_EQ(settings.Write(), B_OK);
	}

	void StartPlugin()
	{
		fPlugin = std::make_unique<CGlowbar_Plugin>();
		fPlugin->Init();
	}

	// A frame at full scale on every band: every level jumps to the top.
	void RenderLoud()
	{
		std::vector<uint8> spectrum(2 * kVisSpectrumBands, 255);
		VisAudioInfoStruct frame = {};
		frame.channels = 2;
		frame.bands = kVisSpectrumBands;
		frame.spectrum = spectrum.data();
		fPlugin->Render(&frame);
	}

	// Init of a plug-in whose device is missing waits for the user to close the alert.
	void StartPluginAndCloseTheDeviceAlert()
	{
		fPlugin = std::make_unique<CGlowbar_Plugin>();
		std::thread init([this] { fPlugin->Init(); });
		BMessenger alert;
		EXPECT_TRUE(wait_for_shown_window("SerialError", &alert));
		CWindowDriver alertWindow(alert);
		alertWindow.PressKey(B_ENTER);
		EXPECT_TRUE(alertWindow.WaitUntilGone());
		init.join();
	}

	void DeletePlugin()
	{
		if (fPlugin) {
			fPlugin->Cleanup();
			fPlugin.reset();
		}
	}

	// What the plug-in wrote when it went away.
	CGlowbarSettings SavedSettings()
	{
		DeletePlugin();
		CGlowbarSettings settings;
		EXPECT_EQ(settings.Read(), B_OK);
		return settings;
	}

	std::unique_ptr<CWindowDriver> OpenPrefs()
	{
		const std::vector<BMessenger> open = windows_titled("LCD Settings");
		EXPECT_TRUE(fPlugin->Prefs(false));
		BMessenger window;
		EXPECT_TRUE(wait_for_shown_window("LCD Settings", &window, open));
		auto driver = std::make_unique<CWindowDriver>(window);
		EXPECT_TRUE(driver->Sync());
		return driver;
	}

	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
	CTestPort fSerial1{"serial1"};
	CTestPort fOther{"lcd-b"};
	std::unique_ptr<CGlowbar_Plugin> fPlugin;
};

} // namespace

namespace {

// The items of a menu field of the preferences window, read under the window's lock.
menu_state read_menu(const CWindowDriver& window, const char* fieldName)
{
	menu_state state;
	CWindowLock lock(window.Messenger());
	BMenuField* field = dynamic_cast<BMenuField*>(lock.FindView(fieldName));
	if (field == NULL)
		return state;
	BMenu* menu = field->Menu();
	for (int32 i = 0; i < menu->CountItems(); i++)
		state.labels.push_back(menu->ItemAt(i)->Label());
	if (BMenuItem* marked = menu->FindMarked())
		state.marked = marked->Label();
	state.shown = field->MenuLabel();
	return state;
}

// The height of one item of an open menu: a line of the plain font and 6 pixels around it.
float menu_item_height()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return std::ceil(height.ascent + height.descent) + 6;
}

// Opens the field's menu with a click and clicks the item with that label.
bool pick(const CWindowDriver& window, const char* fieldName, const char* label)
{
	BPoint opener;
	int32 index = -1;
	{
		CWindowLock lock(window.Messenger());
		BMenuField* field = dynamic_cast<BMenuField*>(lock.FindView(fieldName));
		if (field == NULL)
			return false;
		const BRect frame = field->ConvertToWindow(field->Bounds());
		opener = BPoint(frame.left + field->Divider() + 12, (frame.top + frame.bottom) / 2);
		index = field->Menu()->IndexOf(field->Menu()->FindItem(label));
	}
	if (index < 0)
		return false;
	const std::vector<BMessenger> open = windows_titled("<Pick one>");
	window.Click(opener);
	BMessenger menuWindow;
	if (!wait_for_shown_window("<Pick one>", &menuWindow, open))
		return false;
	CWindowDriver menu(menuWindow);
	const float rowHeight = menu_item_height();
	menu.Click(BPoint(menu.Frame().Width() / 2, 1 + index * rowHeight + rowHeight / 2));
	return menu.WaitUntilGone() && window.Sync();
}

std::vector<std::string> serial_devices()
{
	std::vector<std::string> names;
	BSerialPort port;
	for (int32 i = 0; i < port.CountDevices(); i++) {
		char name[32];
		if (port.GetDeviceName(i, name, sizeof(name)) == B_OK)
			names.push_back(name);
	}
	return names;
}

// Feeds what the port received into a model of a module of that size.
struct module_picture
{
	module_picture(int32 columns, int32 rows) : screen(columns, rows), parser(screen) {}
	void Feed(const std::vector<uint8_t>& bytes)
	{
		for (uint8_t byte : bytes)
			parser.Feed(byte);
	}
	int64 Frames() const
	{
		module_stats stats{};
		parser.AddCounts(stats);
		return stats.frames;
	}
	CModuleScreen screen;
	CModuleParser parser;
};

// Waits until what PORT received, fed to a module of the size, shows what SHOWS looks for.
bool port_shows(const CTestPort& port, int32 columns, int32 rows,
                const std::function<bool(const module_picture&)>& shows)
{
	return port.WaitFor([&](const std::vector<uint8_t>& bytes) {
		module_picture seen(columns, rows);
		seen.Feed(bytes);
		return shows(seen);
	});
}

// The start-up sequence as the module sees it: wrap and scroll off, no cursor, backlight on,
// a cleared screen and the vertical bar characters loaded.
bool started_up(const module_picture& picture)
{
	const CModuleScreen& screen = picture.screen;
	return !screen.AutoWrap() && !screen.AutoScroll() && !screen.UnderlineCursor() &&
	       !screen.BlockCursor() && screen.BacklightOn() &&
	       (screen.LoadedSet() == CModuleScreen::GlyphSet::WideVerticalBars ||
	        screen.LoadedSet() == CModuleScreen::GlyphSet::NarrowVerticalBars);
}

} // namespace

TEST_F(PluginPrefViewTest, WindowIsCentredFixedAndSizedFromTheFont)
{
	StartPlugin();
	EXPECT_TRUE(fPlugin->Prefs(true));
	auto window = OpenPrefs();

	font_height fontHeight;
	be_plain_font->GetHeight(&fontHeight);
	const float lineHeight = fontHeight.ascent + fontHeight.descent;
	BButton probeOk(BRect(0, 0, 5, 5), "ok", "OK", NULL, B_FOLLOW_NONE, B_WILL_DRAW);
	BButton probeCancel(BRect(0, 0, 5, 5), "cancel", "Cancel", NULL, B_FOLLOW_NONE, B_WILL_DRAW);
	BCheckBox probeBox(BRect(0, 0, 20, 20), "box", "Display song title", NULL);
	float okWidth, okHeight, cancelWidth, cancelHeight, boxWidth, boxHeight;
	probeOk.GetPreferredSize(&okWidth, &okHeight);
	probeCancel.GetPreferredSize(&cancelWidth, &cancelHeight);
	probeBox.GetPreferredSize(&boxWidth, &boxHeight);
	const float buttonWidth = std::max({80.0f, okWidth, cancelWidth});
	const float buttonHeight = std::max({20.0f, okHeight, cancelHeight});
	const float width = std::max({2 * buttonWidth + 30, 200.0f, boxWidth});
	const float height = buttonHeight + 20 + boxHeight + 2 * lineHeight + 50;

	EXPECT_TRUE(window->SaveArtefact("preferences-window"));
	const BRect frame = window->Frame();
	EXPECT_EQ(window->Title(), BString("LCD Settings"));
	EXPECT_FLOAT_EQ(frame.Width(), width);
	EXPECT_FLOAT_EQ(frame.Height(), height);
	EXPECT_GE(frame.Width(), 200);
	EXPECT_NEAR(frame.left, (1023 - width) * 0.5, 1);
	EXPECT_NEAR(frame.top, (767 - height) * 0.5, 1);

	// Both fields share one label column, set by the wider label.
	CWindowLock lock(window->Messenger());
	ASSERT_NE(lock.Window(), nullptr);
	EXPECT_EQ(lock.Window()->Flags() & (B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	          uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
	EXPECT_EQ(lock.Window()->Look(), B_TITLED_WINDOW_LOOK);
	EXPECT_EQ(lock.Window()->Feel(), B_NORMAL_WINDOW_FEEL);
	auto* port = dynamic_cast<BMenuField*>(lock.FindView("SerialSel"));
	auto* size = dynamic_cast<BMenuField*>(lock.FindView("SizeSel"));
	auto* box = dynamic_cast<BCheckBox*>(lock.FindView("DisplayInfoSel"));
	ASSERT_TRUE(port != NULL && size != NULL && box != NULL);
	const float divider =
	    std::max(be_plain_font->StringWidth("Port"), be_plain_font->StringWidth("Size")) + 10;
	EXPECT_FLOAT_EQ(port->Divider(), divider);
	EXPECT_FLOAT_EQ(size->Divider(), divider);
	EXPECT_EQ(port->Frame(), BRect(10, 10, width - 10, lineHeight + 10));
	EXPECT_EQ(size->Frame(), BRect(10, lineHeight + 20, width - 10, 2 * (lineHeight + 10)));
	EXPECT_EQ(box->Frame().LeftTop(), BPoint(10, 2 * lineHeight + 40));
	EXPECT_EQ(box->Value(), B_CONTROL_OFF);
}

TEST_F(PluginPrefViewTest, MenusListTheDevicesAndSizesWithTheCurrentOnesMarked)
{
	CTestPort first("a-first");
	StartPlugin();
	auto window = OpenPrefs();

	const menu_state ports = read_menu(*window, "SerialSel");
	// The device list, then a USB adapter's stable names.
	const std::vector<std::string> devices = serial_devices();
	ASSERT_EQ(ports.labels.size(), devices.size() + serial_stable_names().size());
	EXPECT_EQ(std::vector<std::string>(ports.labels.begin(), ports.labels.begin() + devices.size()),
	          devices);
	ASSERT_GE(ports.labels.size(), 3u);
	// The ports folder's entries come first, sorted.
	EXPECT_EQ(std::vector<std::string>(ports.labels.begin(), ports.labels.begin() + 3),
	          (std::vector<std::string>{"a-first", "lcd-b", "serial1"}));
	EXPECT_EQ(ports.marked, "serial1");
	EXPECT_EQ(ports.shown, "serial1");

	const menu_state sizes = read_menu(*window, "SizeSel");
	EXPECT_EQ(sizes.labels, (std::vector<std::string>{"20x2", "40x2", "20x4", "40x4"}));
	EXPECT_EQ(sizes.marked, "20x2");
	EXPECT_EQ(sizes.shown, "20x2");
}

TEST_F(PluginPrefViewTest, APortsStableNameIsOfferedReadablyAndOpensTheAdapter)
{
	// A device folder with a USB adapter: ttyUSB3, which the stable name leads to, is the
	// pseudo-terminal of "lcd-b".
	CTemporaryFolder devices;
	std::filesystem::create_directories(devices.Path() + "/serial/by-id");
	std::filesystem::create_symlink(fOther.SlavePath(), devices.Path() + "/ttyUSB3");
	const std::string stable =
	    devices.Path() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
	std::filesystem::create_symlink("../../ttyUSB3", stable);
	set_serial_device_folder_for_tests(devices.Path().c_str());
	struct restore
	{
		~restore() { set_serial_device_folder_for_tests(nullptr); }
	} restoreDevices;

	StartPlugin();
	auto window = OpenPrefs();
	const menu_state ports = read_menu(*window, "SerialSel");
	EXPECT_EQ(ports.labels, (std::vector<std::string>{"lcd-b", "serial1", "ttyUSB3",
	                                                  "FTDI FT232R USB UART A50285BI (ttyUSB3)"}));
	ASSERT_TRUE(pick(*window, "SerialSel", "FTDI FT232R USB UART A50285BI (ttyUSB3)"));
	window->Click("OkButton");
	ASSERT_TRUE(window->WaitUntilGone());
	ASSERT_TRUE(port_shows(fOther, 20, 2, started_up));
	EXPECT_EQ(SavedSettings().fSerialDevice, BString(stable.c_str()));
}

TEST_F(PluginPrefViewTest, OnLcddTheSizeSaysItIsLcddsAndTheAddressStaysOffered)
{
	if (lcdd_driver_folder().empty())
		GTEST_SKIP() << "LCDd (Debian package lcdproc, ./glowbar deps) is not installed";
	CTemporaryFolder folder;
	CLcddServer server(folder.Path(), "text", "Size=16x2\n");
	ASSERT_TRUE(server.Start()) << server.Log();
	WriteSettings(40, 4, server.PortName().c_str(), false);
	StartPlugin();
	auto window = OpenPrefs();

	const menu_state sizes = read_menu(*window, "SizeSel");
	EXPECT_EQ(sizes.labels,
	          (std::vector<std::string>{"16x2 from LCDd", "20x2", "40x2", "20x4", "40x4"}));
	EXPECT_EQ(sizes.marked, "16x2 from LCDd");
	EXPECT_EQ(sizes.shown, "16x2 from LCDd");
	const std::string address =
	    "LCDd at 127.0.0.1:" + server.PortName().substr(server.PortName().rfind(':') + 1);
	const menu_state ports = read_menu(*window, "SerialSel");
	ASSERT_FALSE(ports.labels.empty());
	EXPECT_EQ(ports.labels.back(), address);
	EXPECT_EQ(ports.marked, address);

	// OK keeps the settings' own size for a module, and the LCDd address.
	window->Click("OkButton");
	ASSERT_TRUE(window->WaitUntilGone());
	const CGlowbarSettings saved = SavedSettings();
	EXPECT_EQ(saved.fDisplayWidth, 40);
	EXPECT_EQ(saved.fDisplayHeight, 4);
	EXPECT_EQ(saved.fSerialDevice, BString(server.PortName().c_str()));
}

TEST_F(PluginPrefViewTest, OkAppliesSizeDeviceAndTitleTogetherAndRestartsTheBars)
{
	StartPlugin();
	RenderLoud();
	ASSERT_TRUE(port_shows(fSerial1, 20, 2, [](const module_picture& seen) {
		return seen.Frames() >= 1 && seen.screen.CodeAt(19, 0) == 0; // a full cell on top
	}));
	auto window = OpenPrefs();
	ASSERT_TRUE(pick(*window, "SizeSel", "40x4"));
	ASSERT_TRUE(pick(*window, "SerialSel", "lcd-b"));
	EXPECT_EQ(read_menu(*window, "SizeSel").shown, "40x4");
	EXPECT_EQ(read_menu(*window, "SerialSel").shown, "lcd-b");
	// Nothing is applied before OK.
	ASSERT_TRUE(window->Sync());
	EXPECT_TRUE(fOther.Bytes().empty());

	window->Click("OkButton");
	ASSERT_TRUE(window->WaitUntilGone());

	// The new device got the start-up sequence, then frames of 40 empty bars: the levels were
	// zeroed with the new width.
	module_picture picture(40, 4);
	ASSERT_TRUE(
	    port_shows(fOther, 40, 4, [](const module_picture& seen) { return seen.Frames() >= 2; }));
	picture.Feed(fOther.Bytes());
	EXPECT_TRUE(started_up(picture));
	for (int32 column = 0; column < 40; column++)
		for (int32 row = 0; row < 4; row++)
			EXPECT_EQ(picture.screen.CodeAt(column, row), ' ') << column << "," << row;

	const CGlowbarSettings saved = SavedSettings();
	EXPECT_EQ(saved.fDisplayWidth, 40);
	EXPECT_EQ(saved.fDisplayHeight, 4);
	EXPECT_EQ(saved.fSerialDevice, BString("lcd-b"));
	EXPECT_FALSE(saved.fDisplaySongInfo);
}

TEST_F(PluginPrefViewTest, OkWithoutChangesReopensTheDeviceAndTakesTheCheckbox)
{
	StartPlugin();
	ASSERT_TRUE(fSerial1.WaitForCount(1));
	auto window = OpenPrefs();
	window->Click("DisplayInfoSel");
	ASSERT_TRUE(window->Sync());
	fSerial1.Forget();
	window->Click("OkButton");
	ASSERT_TRUE(window->WaitUntilGone());

	ASSERT_TRUE(port_shows(fSerial1, 20, 2, started_up));
	const CGlowbarSettings saved = SavedSettings();
	EXPECT_EQ(saved.fDisplayWidth, 20);
	EXPECT_EQ(saved.fSerialDevice, BString("serial1"));
	EXPECT_TRUE(saved.fDisplaySongInfo);
}

TEST_F(PluginPrefViewTest, CancelAndEscChangeNothing)
{
	for (bool useEsc : {false, true}) {
		StartPlugin();
		auto window = OpenPrefs();
		ASSERT_TRUE(pick(*window, "SizeSel", "40x4"));
		ASSERT_TRUE(pick(*window, "SerialSel", "lcd-b"));
		window->Click("DisplayInfoSel");
		if (useEsc)
			window->PressKey(B_ESCAPE);
		else
			window->Click("CancelButton");
		ASSERT_TRUE(window->WaitUntilGone()) << useEsc;

		const CGlowbarSettings saved = SavedSettings();
		EXPECT_EQ(saved.fDisplayWidth, 20) << useEsc;
		EXPECT_EQ(saved.fDisplayHeight, 2) << useEsc;
		EXPECT_EQ(saved.fSerialDevice, BString("serial1")) << useEsc;
		EXPECT_FALSE(saved.fDisplaySongInfo) << useEsc;
		EXPECT_TRUE(fOther.Bytes().empty()) << useEsc;
	}
}

TEST_F(PluginPrefViewTest, TwoWindowsApplyTheirOwnChoicesAndTheLaterOkWins)
{
	StartPlugin();
	auto first = OpenPrefs();
	auto second = OpenPrefs();
	ASSERT_NE(first->Messenger(), second->Messenger());
	ASSERT_TRUE(pick(*first, "SizeSel", "40x2"));
	ASSERT_TRUE(pick(*second, "SizeSel", "20x4"));
	EXPECT_EQ(read_menu(*first, "SizeSel").shown, "40x2");

	second->Click("OkButton");
	ASSERT_TRUE(second->WaitUntilGone());
	first->Click("OkButton");
	ASSERT_TRUE(first->WaitUntilGone());

	const CGlowbarSettings saved = SavedSettings();
	EXPECT_EQ(saved.fDisplayWidth, 40);
	EXPECT_EQ(saved.fDisplayHeight, 2);
}

TEST_F(PluginPrefViewTest, AnAbsentDeviceShowsPickOneAndOkKeepsIt)
{
	WriteSettings(40, 3, "unplugged", false);
	StartPluginAndCloseTheDeviceAlert();
	auto window = OpenPrefs();
	const menu_state ports = read_menu(*window, "SerialSel");
	EXPECT_EQ(ports.marked, "");
	EXPECT_EQ(ports.shown, "<Pick one>");
	// A size the menu does not offer is shown the same way.
	EXPECT_EQ(read_menu(*window, "SizeSel").shown, "<Pick one>");

	window->Click("OkButton");
	// The device still cannot be opened: the user is told, and the window closes all the same.
	BMessenger alert;
	ASSERT_TRUE(wait_for_shown_window("SerialError", &alert));
	CWindowDriver alertWindow(alert);
	alertWindow.PressKey(B_ENTER);
	EXPECT_TRUE(alertWindow.WaitUntilGone());
	EXPECT_TRUE(window->WaitUntilGone());

	const CGlowbarSettings saved = SavedSettings();
	EXPECT_EQ(saved.fSerialDevice, BString("unplugged"));
	EXPECT_EQ(saved.fDisplayWidth, 40);
	EXPECT_EQ(saved.fDisplayHeight, 3);
}

TEST_F(PluginPrefViewTest, FramesAreTakenWhileTheDeviceAlertWaitsForTheUser)
{
	WriteSettings(20, 2, "unplugged", false);
	fPlugin = std::make_unique<CGlowbar_Plugin>();
	std::thread init([this] { fPlugin->Init(); });
	BMessenger alert;
	EXPECT_TRUE(wait_for_shown_window("SerialError", &alert));
	// The player goes on rendering while the user reads the alert.
	std::atomic<bool> rendered{false};
	std::thread render([&] {
		RenderLoud();
		rendered = true;
	});
	EXPECT_TRUE(wait_for([&] { return rendered.load(); })) << "Render waited for the alert";
	CWindowDriver alertWindow(alert);
	alertWindow.PressKey(B_ENTER);
	EXPECT_TRUE(alertWindow.WaitUntilGone());
	render.join();
	init.join();
}

TEST_F(PluginPrefViewTest, OpenWindowsCloseBeforeThePluginStopsOrGoesAway)
{
	StartPlugin();
	auto first = OpenPrefs();
	auto second = OpenPrefs();
	fPlugin->Cleanup();
	EXPECT_FALSE(first->IsAlive());
	EXPECT_FALSE(second->IsAlive());

	fPlugin->Init();
	auto third = OpenPrefs();
	ASSERT_TRUE(pick(*third, "SizeSel", "40x4"));
	// An OK on its way while the plug-in goes away either lands before it is gone or not at all.
	third->Click("OkButton");
	fPlugin.reset();
	EXPECT_FALSE(third->IsAlive());
	CGlowbarSettings saved;
	ASSERT_EQ(saved.Read(), B_OK);
	EXPECT_TRUE(saved.fDisplayWidth == 20 || saved.fDisplayWidth == 40);
}

namespace {

// What glowbar-settings does with one option: reads the file, changes one setting, saves it.
void change_settings_file(const std::function<void(CGlowbarSettings&)>& change)
{
	CGlowbarSettings settings;
	ASSERT_EQ(settings.Read(), B_OK);
	change(settings);
	ASSERT_EQ(settings.Write(), B_OK);
}

} // namespace

TEST_F(PluginPrefViewTest, AChangeOfTheFileWhileRunningIsTakenAndNotUndoneOnSaving)
{
	WriteSettings(20, 2, "serial1", false);
	StartPlugin();
	RenderLoud();
	ASSERT_TRUE(port_shows(fSerial1, 20, 2, started_up));

	// The size: the same port goes on, with frames of the new width and no new start-up.
	fSerial1.Forget();
	const bigtime_t changed = system_time();
	change_settings_file([](CGlowbarSettings& settings) {
		settings.fDisplayWidth = 40;
		settings.fDisplayHeight = 4;
	});
	ASSERT_TRUE(
	    port_shows(fSerial1, 40, 4, [](const module_picture& seen) { return seen.Frames() >= 1; }));
	RecordProperty("size_taken_after_us", std::to_string(system_time() - changed));
	module_picture picture(40, 4);
	picture.Feed(fSerial1.Bytes());
	EXPECT_FALSE(started_up(picture)) << "the port was opened again for a new size";

	// The port: the module on the other one gets the start-up sequence and the frames.
	change_settings_file([](CGlowbarSettings& settings) { settings.fSerialDevice = "lcd-b"; });
	ASSERT_TRUE(port_shows(fOther, 40, 4, [](const module_picture& seen) {
		return started_up(seen) && seen.Frames() >= 1;
	}));

	const CGlowbarSettings saved = SavedSettings();
	EXPECT_EQ(saved.fDisplayWidth, 40);
	EXPECT_EQ(saved.fDisplayHeight, 4);
	EXPECT_EQ(saved.fSerialDevice, BString("lcd-b"));
}

TEST_F(PluginPrefViewTest, TheWindowAndTheFileKeepEachOthersChanges)
{
	WriteSettings(20, 2, "serial1", false);
	StartPlugin();
	RenderLoud();
	auto window = OpenPrefs();
	window->Click("DisplayInfoSel");
	ASSERT_TRUE(window->Sync());
	// The size changes under the open window; its OK changes only the title.
	fSerial1.Forget();
	change_settings_file([](CGlowbarSettings& settings) {
		settings.fDisplayWidth = 40;
		settings.fDisplayHeight = 4;
	});
	ASSERT_TRUE(
	    port_shows(fSerial1, 40, 4, [](const module_picture& seen) { return seen.Frames() >= 1; }));
	window->Click("OkButton");
	ASSERT_TRUE(window->WaitUntilGone());

	// OK saved the title over the file, which kept the size.
	CGlowbarSettings onFile;
	ASSERT_EQ(onFile.Read(), B_OK);
	EXPECT_EQ(onFile.fDisplayWidth, 40);
	EXPECT_EQ(onFile.fDisplayHeight, 4);
	EXPECT_TRUE(onFile.fDisplaySongInfo);
	fSerial1.Forget();
	ASSERT_TRUE(port_shows(fSerial1, 40, 4, [](const module_picture& seen) {
		return seen.Frames() >= 1;
	})) << "OK put the size back";

	// The title switched off with the tool stays off when the plug-in goes.
	change_settings_file([](CGlowbarSettings& settings) { settings.fDisplaySongInfo = false; });
	const CGlowbarSettings saved = SavedSettings();
	EXPECT_FALSE(saved.fDisplaySongInfo);
	EXPECT_EQ(saved.fDisplayWidth, 40);
}

TEST_F(PluginPrefViewTest, ARunThatChangesNothingLeavesTheFileAsItWas)
{
	WriteSettings(40, 2, "serial1", true);
	struct stat before;
	ASSERT_EQ(stat(fXdg.SettingsFile().c_str(), &before), 0);
	StartPlugin();
	auto window = OpenPrefs();
	window->Click("OkButton");
	ASSERT_TRUE(window->WaitUntilGone());
	DeletePlugin();
	struct stat after;
	ASSERT_EQ(stat(fXdg.SettingsFile().c_str(), &after), 0);
	EXPECT_EQ(after.st_ino, before.st_ino) << "the file was saved anew";
	EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
	EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}
