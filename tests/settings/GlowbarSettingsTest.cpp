// SPDX-License-Identifier: GPL-2.0-or-later

#include <settings/GlowbarSettings.h>

#include <settings/SettingsFile.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/StallingFile.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>

#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

void write_file(const std::string& path, const std::string& content)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	std::ofstream(path, std::ios::binary) << content;
}

void write_message(const std::string& path, const BMessage& message)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(message.Flatten(&file), B_OK);
}

class GlowbarSettingsTest : public testing::Test
{
protected:
	CGlowbarSettings ReadBack()
	{
		CGlowbarSettings settings;
		settings.Read();
		return settings;
	}

	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
};

TEST_F(GlowbarSettingsTest, UnusableFilesGiveTheDefaults)
{
	CGlowbarSettings missing;
	EXPECT_NE(missing.Read(), B_OK);
	expect_settings(missing, 20, 2, "serial1", false);

	for (const std::string& content :
	     {std::string(), std::string("not a message at all"), std::string(300, '\xff')}) {
		write_file(fXdg.SettingsFile(), content);
		CGlowbarSettings settings;
		EXPECT_NE(settings.Read(), B_OK);
		expect_settings(settings, 20, 2, "serial1", false);
	}
}

TEST_F(GlowbarSettingsTest, AFifoInPlaceOfTheFileGivesTheDefaultsAtOnceAndIsNotSavedThrough)
{
	std::filesystem::create_directories(fXdg.ConfigHome() + "/Kv-Amp");
	CFifoFile fifo(fXdg.SettingsFile());
	ASSERT_TRUE(fifo.IsValid());
	CGlowbarSettings settings;
	settings.fDisplayWidth = 40;
	status_t status = B_OK;
	EXPECT_TRUE(returns_in_time([&] { status = settings.Read(); }, [&] { fifo.Release(); }));
	EXPECT_EQ(status, B_NOT_A_MESSAGE);
	expect_settings(settings, 20, 2, "serial1", false);

	EXPECT_TRUE(returns_in_time([&] { status = settings.Write(); }, [&] { fifo.Release(); }));
	EXPECT_EQ(status, B_NOT_ALLOWED);
	EXPECT_EQ(std::filesystem::status(fXdg.SettingsFile()).type(),
	          std::filesystem::file_type::fifo);
}

TEST_F(GlowbarSettingsTest, FieldsAreTakenOneByOne)
{
	struct Case
	{
		const char* name;
		std::function<void(BMessage&)> fill;
		int width, height;
		const char* device;
		bool title;
	};
	const std::vector<Case> cases = {
	    {"all four, sizes the window does not offer",
	     [](BMessage& m) {
		     m.AddInt8("displayWidth", 40);
		     m.AddInt8("displayHeight", 1);
		     m.AddString("serialDevice", "/dev/ttyUSB0");
		     m.AddBool("displaySongInfo", true);
	     },
	     40, 1, "/dev/ttyUSB0", true},
	    {"no song flag",
	     [](BMessage& m) {
		     m.AddInt8("displayWidth", 40);
		     m.AddInt8("displayHeight", 4);
		     m.AddString("serialDevice", "serial2");
	     },
	     40, 4, "serial2", false},
	    {"no device",
	     [](BMessage& m) {
		     m.AddInt8("displayWidth", 20);
		     m.AddInt8("displayHeight", 4);
		     m.AddBool("displaySongInfo", true);
	     },
	     20, 4, "", true},
	    {"no sizes", [](BMessage& m) { m.AddString("serialDevice", "serial3"); }, 20, 2, "serial3",
	     false},
	    {"a song flag of another type",
	     [](BMessage& m) {
		     m.AddInt8("displayWidth", 20);
		     m.AddInt8("displayHeight", 2);
		     m.AddString("serialDevice", "serial1");
		     m.AddInt8("displaySongInfo", 1);
	     },
	     20, 2, "serial1", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::filesystem::remove(fXdg.SettingsFile());
		BMessage message(0);
		c.fill(message);
		write_message(fXdg.SettingsFile(), message);
		CGlowbarSettings settings;
		EXPECT_EQ(settings.Read(), B_OK);
		expect_settings(settings, c.width, c.height, c.device, c.title);
	}
}

TEST_F(GlowbarSettingsTest, SizesTheAddOnCannotDrawAreReplacedOnReading)
{
	struct Case
	{
		int8 width, height;
		int readWidth, readHeight;
	};
	const std::vector<Case> cases = {
	    {0, 0, 20, 2},  {-5, -1, 20, 2}, {77, 2, 20, 2}, {127, 4, 20, 4}, {-128, -128, 20, 2},
	    {76, 1, 76, 1}, {40, 4, 40, 4},  {1, 5, 1, 2},   {20, 32, 20, 2}, {16, 127, 16, 2},
	};
	for (const Case& c : cases) {
		std::filesystem::remove(fXdg.SettingsFile());
		BMessage message(0);
		message.AddInt8("displayWidth", c.width);
		message.AddInt8("displayHeight", c.height);
		message.AddString("serialDevice", "serial1");
		message.AddBool("displaySongInfo", false);
		write_message(fXdg.SettingsFile(), message);
		const CGlowbarSettings settings = ReadBack();
		EXPECT_EQ(settings.fDisplayWidth, c.readWidth) << int(c.width) << "x" << int(c.height);
		EXPECT_EQ(settings.fDisplayHeight, c.readHeight) << int(c.width) << "x" << int(c.height);
	}
}

TEST_F(GlowbarSettingsTest, WritingCreatesTheFolderAndWritesTheFourFieldsInOrder)
{
	ASSERT_FALSE(std::filesystem::exists(fXdg.ConfigHome() + "/Kv-Amp"));
	CGlowbarSettings settings;
	settings.fDisplayWidth = 40;
	settings.fDisplayHeight = 4;
	settings.fSerialDevice = "serial2";
	settings.fDisplaySongInfo = true;
	ASSERT_EQ(settings.Write(), B_OK);

	BFile file(fXdg.SettingsFile().c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMessage message;
	ASSERT_EQ(message.Unflatten(&file), B_OK);
	EXPECT_EQ(message.what, 0u);
	const char* names[] = {"displayWidth", "displayHeight", "serialDevice", "displaySongInfo"};
	const type_code types[] = {B_INT8_TYPE, B_INT8_TYPE, B_STRING_TYPE, B_BOOL_TYPE};
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 4);
	for (int32 i = 0; i < 4; i++) {
		const char* name = nullptr;
		type_code type = 0;
		int32 count = 0;
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		EXPECT_STREQ(name, names[i]);
		EXPECT_EQ(type, types[i]) << names[i];
		EXPECT_EQ(count, 1) << names[i];
	}
	expect_settings_file(40, 4, "serial2", true);
}

// A user who keeps the default speed keeps the file byte for byte as it was before speeds were
// a setting; other speeds are a fifth field, and a speed no module takes reads as 19200.
TEST_F(GlowbarSettingsTest, TheLineSpeedIsAFifthFieldOnlyWhenItIsNotTheDefault)
{
	BMessage fourFields(0);
	fourFields.AddInt8("displayWidth", 40);
	fourFields.AddInt8("displayHeight", 4);
	fourFields.AddString("serialDevice", "serial2");
	fourFields.AddBool("displaySongInfo", true);
	std::vector<char> expected(size_t(fourFields.FlattenedSize()));
	ASSERT_EQ(fourFields.Flatten(expected.data(), ssize_t(expected.size())), B_OK);

	CGlowbarSettings settings;
	settings.fDisplayWidth = 40;
	settings.fDisplayHeight = 4;
	settings.fSerialDevice = "serial2";
	settings.fDisplaySongInfo = true;
	EXPECT_EQ(settings.fSerialSpeed, 19200);
	ASSERT_EQ(settings.Write(), B_OK);
	EXPECT_EQ(read_file(fXdg.SettingsFile()), std::string(expected.begin(), expected.end()));
	// And a file of four fields, as every older one is, reads as 19200.
	EXPECT_EQ(ReadBack().fSerialSpeed, 19200);

	settings.fSerialSpeed = 57600;
	ASSERT_EQ(settings.Write(), B_OK);
	BMessage written;
	ASSERT_EQ(read_settings_file(fXdg.SettingsFile().c_str(), &written), B_OK);
	EXPECT_EQ(written.CountNames(B_ANY_TYPE), 5);
	const char* name = nullptr;
	type_code type = 0;
	ASSERT_EQ(written.GetInfo(B_ANY_TYPE, 4, &name, &type), B_OK);
	EXPECT_STREQ(name, "serialSpeed");
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(ReadBack().fSerialSpeed, 57600);
	expect_settings_file(40, 4, "serial2", true);

	for (const int32 speed : {9600, 38400, 115200}) {
		BMessage message(fourFields);
		message.AddInt32("serialSpeed", speed);
		write_message(fXdg.SettingsFile(), message);
		EXPECT_EQ(ReadBack().fSerialSpeed, speed);
	}
	for (const int32 speed : {0, -1, 12345, 14400, 230400}) {
		SCOPED_TRACE(speed);
		BMessage message(fourFields);
		message.AddInt32("serialSpeed", speed);
		write_message(fXdg.SettingsFile(), message);
		EXPECT_EQ(ReadBack().fSerialSpeed, 19200);
	}
	BMessage wrongType(fourFields);
	wrongType.AddString("serialSpeed", "57600");
	write_message(fXdg.SettingsFile(), wrongType);
	EXPECT_EQ(ReadBack().fSerialSpeed, 19200);
}

TEST_F(GlowbarSettingsTest, WritingCreatesTheMissingFoldersAboveTheSettingsFolderPrivate)
{
	// A fresh account: not even the folders above the user's settings folder exist.
	CTemporaryFolder root;
	const std::string home = root / "home";
	CScopedEnvironment config("XDG_CONFIG_HOME", home + "/user/.config");
	CGlowbarSettings settings;
	settings.fDisplayWidth = 40;
	settings.fDisplayHeight = 4;
	ASSERT_EQ(settings.Write(), B_OK);
	for (const std::string& folder : {home, home + "/user", home + "/user/.config"}) {
		struct stat info;
		ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
		EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
	}
	expect_settings_file(40, 4, "serial1", false);
}

TEST_F(GlowbarSettingsTest, ShorterMessageOverALongerFileReplacesItWhole)
{
	CGlowbarSettings settings;
	settings.fDisplayWidth = 20;
	settings.fDisplayHeight = 2;
	settings.fSerialDevice = std::string(200, 'd').c_str();
	ASSERT_EQ(settings.Write(), B_OK);
	const auto longSize = std::filesystem::file_size(fXdg.SettingsFile());

	settings.fSerialDevice = "serial1";
	settings.fDisplaySongInfo = true;
	ASSERT_EQ(settings.Write(), B_OK);
	expect_settings_file(20, 2, "serial1", true);
	// The new message and nothing after it: no tail of the longer one.
	BMessage message;
	ASSERT_EQ(read_settings_file(fXdg.SettingsFile().c_str(), &message), B_OK);
	const auto size = std::filesystem::file_size(fXdg.SettingsFile());
	EXPECT_LT(size, longSize);
	EXPECT_EQ(size, uintmax_t(message.FlattenedSize()));
}

TEST_F(GlowbarSettingsTest, FolderThatCannotBeCreatedWritesNothing)
{
	// A file where the player's folder belongs.
	write_file(fXdg.ConfigHome() + "/Kv-Amp", "in the way");
	CGlowbarSettings settings;
	settings.fDisplayWidth = 40;
	settings.fDisplayHeight = 4;
	EXPECT_NE(settings.Write(), B_OK);
	EXPECT_EQ(read_file(fXdg.ConfigHome() + "/Kv-Amp"), "in the way");
}

} // namespace
