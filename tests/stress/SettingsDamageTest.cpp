// SPDX-License-Identifier: GPL-2.0-or-later
// Damaged settings files: whatever the file holds, the add-on runs on settings it can use and
// writes nothing but its own file.

#include <tests/harness/AddOnFixture.h>
#include <tests/harness/TextFile.h>

#include <Message.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every entry under a folder with what it is: a folder, or a file's size and contents.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
	std::map<std::string, std::string> entries;
	for (const auto& entry : fs::recursive_directory_iterator(folder)) {
		std::string state = "folder";
		if (!entry.is_directory())
			state = read_file(entry.path());
		entries[entry.path().string()] = state;
	}
	return entries;
}

void write_bytes(const std::string& path, const std::string& bytes)
{
	fs::create_directories(fs::path(path).parent_path());
	std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string flattened(const BMessage& message)
{
	std::string bytes(size_t(message.FlattenedSize()), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	return bytes;
}

BMessage settings_message(int8 width, int8 height, const char* device, bool title)
{
	BMessage message(0);
	message.AddInt8("displayWidth", width);
	message.AddInt8("displayHeight", height);
	message.AddString("serialDevice", device);
	message.AddBool("displaySongInfo", title);
	return message;
}

struct damage_case
{
	const char* name;
	std::function<std::string()> content;
	int width, height; // the settings the add-on runs on, and writes back
	bool title;
};

class SettingsDamageTest : public CAddOnTest
{
protected:
	// Runs the add-on on whatever the settings file holds now, until it shows bars of `width`
	// columns on the LCD, then deletes it.
	void RunAddOn(int width)
	{
		auto plugin = fAddOn.NewPlugin();
		plugin->Init();
		CTestFrame frame(1, 255);
		EXPECT_TRUE(plugin->Render(&frame.info));
		EXPECT_TRUE(fPort.WaitFor([width](const std::vector<uint8_t>& bytes) {
			return last_bar_frame(bytes, width).has_value();
		}));
		plugin->Cleanup();
	}
};

TEST_F(SettingsDamageTest, DamagedContentLeavesUsableSettings)
{
	const damage_case cases[] = {
	    {"empty", [] { return std::string(); }, 20, 2, false},
	    {"random bytes",
	     [] {
		     std::mt19937 random(10);
		     std::string bytes(512, '\0');
		     for (char& byte : bytes)
			     byte = char(random());
		     return bytes;
	     },
	     20, 2, false},
	    {"truncated",
	     [] {
		     const std::string whole = flattened(settings_message(40, 4, "serial1", true));
		     return whole.substr(0, whole.size() / 2);
	     },
	     20, 2, false},
	    {"wrong field types",
	     [] {
		     BMessage message(0);
		     message.AddInt32("displayWidth", 40);
		     message.AddString("displayHeight", "4");
		     message.AddString("serialDevice", "serial1");
		     message.AddInt32("displaySongInfo", 1);
		     return flattened(message);
	     },
	     20, 2, false},
	    {"sizes beyond any display",
	     [] { return flattened(settings_message(127, -128, "serial1", false)); }, 20, 2, false},
	    {"width of none", [] { return flattened(settings_message(0, 4, "serial1", false)); }, 20, 4,
	     false},
	};
	for (const damage_case& test : cases) {
		SCOPED_TRACE(test.name);
		write_bytes(fXdg.SettingsFile(), test.content());
		const auto before = snapshot(fXdg.ConfigHome());
		fPort.Forget();
		RunAddOn(test.width);
		expect_settings_file(test.width, test.height, "serial1", test.title);

		// Nothing but the settings file changed.
		auto after = snapshot(fXdg.ConfigHome());
		auto expected = before;
		expected[fXdg.SettingsFile()] = after[fXdg.SettingsFile()];
		EXPECT_EQ(after, expected);
	}
}

TEST_F(SettingsDamageTest, FolderInPlaceOfTheFileIsLeftAlone)
{
	fs::create_directories(fXdg.SettingsFile());
	write_bytes(fXdg.SettingsFile() + "/inside", "kept");
	const auto before = snapshot(fXdg.ConfigHome());
	RunAddOn(20);
	EXPECT_EQ(snapshot(fXdg.ConfigHome()), before);
}

TEST_F(SettingsDamageTest, UnreadableFileGivesDefaultsAndStaysAsItWas)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "running as root, which reads and writes any file whatever its mode";
	write_bytes(fXdg.SettingsFile(), flattened(settings_message(40, 4, "serial1", true)));
	ASSERT_EQ(chmod(fXdg.SettingsFile().c_str(), 0), 0);
	const auto before = snapshot(fXdg.ConfigHome());
	RunAddOn(20);
	EXPECT_EQ(snapshot(fXdg.ConfigHome()), before);
	chmod(fXdg.SettingsFile().c_str(), 0600);
}

} // namespace
