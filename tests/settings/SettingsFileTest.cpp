#include "SettingsFile.h"

#include "StallingFile.h"
#include "TemporaryFolder.h"
#include "TestPort.h"

#include <Errors.h>
#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class SettingsFileTest : public testing::Test
{
protected:
	std::string Path() const { return fFolder / "test.settings"; }

	void WriteMessage(const BMessage& message, const std::string& tail = "")
	{
		{
			BFile file(Path().c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
			ASSERT_EQ(file.InitCheck(), B_OK);
			ASSERT_EQ(message.Flatten(&file), B_OK);
		}
		std::ofstream(Path(), std::ios::binary | std::ios::app) << tail;
	}

	CTemporaryFolder fFolder;
};

TEST_F(SettingsFileTest, ReadsTheMessageAtTheStartOfARegularFile)
{
	BMessage written(0);
	written.AddInt8("displayWidth", 40);
	written.AddString("serialDevice", "serial2");
	WriteMessage(written, std::string(300, 'x')); // the tail of an older, longer message

	BMessage read;
	ASSERT_EQ(read_settings_file(Path().c_str(), &read), B_OK);
	int8 width = 0;
	const char* device = nullptr;
	EXPECT_EQ(read.FindInt8("displayWidth", &width), B_OK);
	EXPECT_EQ(width, 40);
	EXPECT_EQ(read.FindString("serialDevice", &device), B_OK);
	EXPECT_STREQ(device, "serial2");

	BMessage untouched('keep');
	EXPECT_EQ(read_settings_file((fFolder / "missing").c_str(), &untouched), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(untouched.what, uint32('keep'));
}

TEST_F(SettingsFileTest, AFifoOrADeviceInPlaceOfTheFileIsNoMessageAndNeverWaitedOn)
{
	CFifoFile fifo(fFolder / "fifo.settings");
	ASSERT_TRUE(fifo.IsValid());
	CTestPort terminal;
	ASSERT_FALSE(terminal.SlavePath().empty());
	ASSERT_EQ(symlink(terminal.SlavePath().c_str(), (fFolder / "tty.settings").c_str()), 0);
	ASSERT_EQ(symlink("/dev/zero", (fFolder / "zero.settings").c_str()), 0);

	struct Case
	{
		std::string file;
		std::function<void()> release; // lets a reader that waits go on
	};
	const Case cases[] = {
	    {"fifo.settings", [&] { fifo.Release(); }},
	    // A line for a reader in canonical mode, longer than a message's header.
	    {"tty.settings",
	     [&] {
		     const std::string line(63, 'a');
		     (void)!write(terminal.Master(), (line + "\n").data(), line.size() + 1);
	     }},
	    {"zero.settings", [] {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		const std::string path = fFolder / c.file;
		BMessage message('keep');
		status_t status = B_OK;
		EXPECT_TRUE(returns_in_time([&] { status = read_settings_file(path.c_str(), &message); },
		                            c.release));
		EXPECT_EQ(status, B_NOT_A_MESSAGE);
		EXPECT_EQ(message.what, uint32('keep'));
	}
}

TEST_F(SettingsFileTest, AMessageLargerThanSixtyFourKibibytesIsNotRead)
{
	BMessage fits(0);
	fits.AddString("serialDevice", std::string(60000, 'd').c_str());
	ASSERT_LE(fits.FlattenedSize(), ssize_t(kMaxSettingsFileSize));
	WriteMessage(fits);
	BMessage read;
	EXPECT_EQ(read_settings_file(Path().c_str(), &read), B_OK);

	BMessage tooLarge(0);
	tooLarge.AddString("serialDevice", std::string(kMaxSettingsFileSize, 'd').c_str());
	WriteMessage(tooLarge);
	BMessage untouched('keep');
	EXPECT_EQ(read_settings_file(Path().c_str(), &untouched), B_BAD_DATA);
	EXPECT_EQ(untouched.what, uint32('keep'));
}

} // namespace
