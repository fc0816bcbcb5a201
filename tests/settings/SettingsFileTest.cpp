// SPDX-License-Identifier: GPL-2.0-or-later

#include <settings/SettingsFile.h>

#include <tests/harness/StallingFile.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPort.h>
#include <tests/harness/TextFile.h>

#include <Errors.h>
#include <File.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

std::string flattened(const BMessage& message)
{
	std::string bytes(size_t(message.FlattenedSize()), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	return bytes;
}

std::set<std::string> entries(const std::string& folder)
{
	std::set<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
		names.insert(entry.path().filename());
	return names;
}

// Files of this process grow no larger than `bytes` for the object's lifetime: a write past it
// fails as on a full disk (EFBIG), without the signal that would end the process.
class CFileSizeLimit
{
public:
	explicit CFileSizeLimit(rlim_t bytes)
	{
		getrlimit(RLIMIT_FSIZE, &fOld);
		fOldHandler = signal(SIGXFSZ, SIG_IGN);
		rlimit limit = fOld;
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}
	~CFileSizeLimit()
	{
		setrlimit(RLIMIT_FSIZE, &fOld);
		signal(SIGXFSZ, fOldHandler);
	}
	CFileSizeLimit(const CFileSizeLimit&) = delete;
	CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
	rlimit fOld;
	sighandler_t fOldHandler;
};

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

// Beside the folder's regular files, a FIFO (fifo.settings) and a link to a terminal
// (tty.settings) where a settings file would be.
class SettingsFileOtherKindsTest : public SettingsFileTest
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fFifo.IsValid());
		ASSERT_FALSE(fTerminal.SlavePath().empty());
		ASSERT_EQ(symlink(fTerminal.SlavePath().c_str(), (fFolder / "tty.settings").c_str()), 0);
	}

	CFifoFile fFifo{fFolder / "fifo.settings"};
	CTestPort fTerminal;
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

TEST_F(SettingsFileOtherKindsTest, AFifoOrADeviceInPlaceOfTheFileIsNoMessageAndNeverWaitedOn)
{
	ASSERT_EQ(symlink("/dev/zero", (fFolder / "zero.settings").c_str()), 0);

	struct Case
	{
		std::string file;
		std::function<void()> release; // lets a reader that waits go on
	};
	const Case cases[] = {
	    {"fifo.settings", [&] { fFifo.Release(); }},
	    // A line for a reader in canonical mode, longer than a message's header.
	    {"tty.settings",
	     [&] {
		     const std::string line(63, 'a');
		     (void)!write(fTerminal.Master(), (line + "\n").data(), line.size() + 1);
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

TEST_F(SettingsFileTest, SavingReplacesTheWholeFileKeepingItsPermissionsAndTheLinkToIt)
{
	BMessage message(0);
	message.AddInt8("displayWidth", 16);
	message.AddString("serialDevice", "serial3");
	WriteMessage(BMessage('long'), std::string(300, 'x'));
	ASSERT_EQ(chmod(Path().c_str(), 0600), 0);
	const std::string link = fFolder / "link.settings";
	ASSERT_EQ(symlink(Path().c_str(), link.c_str()), 0);

	for (const std::string& path : {Path(), link}) {
		SCOPED_TRACE(path);
		message.what = path == link ? 'link' : 'file';
		ASSERT_EQ(write_settings_file(path.c_str(), message), B_OK);
		EXPECT_EQ(read_file(Path()), flattened(message)); // no tail of the longer file before
		struct stat info;
		ASSERT_EQ(stat(Path().c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 07777, 0600u);
		ASSERT_EQ(lstat(link.c_str(), &info), 0);
		EXPECT_TRUE(S_ISLNK(info.st_mode));
		EXPECT_EQ(entries(fFolder.Path()),
		          (std::set<std::string>{"test.settings", "link.settings"}));
	}

	const std::string made = fFolder / "new.settings";
	ASSERT_EQ(write_settings_file(made.c_str(), message), B_OK);
	BMessage read;
	ASSERT_EQ(read_settings_file(made.c_str(), &read), B_OK);
	EXPECT_EQ(read.what, uint32('link'));
}

TEST_F(SettingsFileOtherKindsTest, SavingOverAFifoADeviceOrAFolderFailsAtOnceAndLeavesItAlone)
{
	ASSERT_EQ(symlink("/dev/null", (fFolder / "null.settings").c_str()), 0);
	ASSERT_TRUE(std::filesystem::create_directory(fFolder / "folder.settings"));
	const std::set<std::string> before = entries(fFolder.Path());

	struct Case
	{
		std::string file;
		status_t status;
		std::filesystem::file_type type; // of the entry itself, links not followed
	};
	const Case cases[] = {
	    {"fifo.settings", B_NOT_ALLOWED, std::filesystem::file_type::fifo},
	    {"tty.settings", B_NOT_ALLOWED, std::filesystem::file_type::symlink},
	    {"null.settings", B_NOT_ALLOWED, std::filesystem::file_type::symlink},
	    {"folder.settings", B_IS_A_DIRECTORY, std::filesystem::file_type::directory},
	};
	BMessage message(0);
	message.AddInt8("displayWidth", 40);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		const std::string path = fFolder / c.file;
		status_t status = B_OK;
		EXPECT_TRUE(returns_in_time([&] { status = write_settings_file(path.c_str(), message); },
		                            [&] { fFifo.Release(); }));
		EXPECT_EQ(status, c.status);
		EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type);
	}
	EXPECT_EQ(entries(fFolder.Path()), before);
	EXPECT_TRUE(fTerminal.ReadAvailable().empty()); // nothing reached the terminal
}

TEST_F(SettingsFileTest, ASaveCutShortLeavesTheOldFileAsItWas)
{
	BMessage old(0);
	old.AddString("serialDevice", "serial2");
	WriteMessage(old, std::string(300, 'x'));
	const std::string before = read_file(Path());

	BMessage larger(0);
	larger.AddString("serialDevice", std::string(4000, 'd').c_str());
	{
		CFileSizeLimit full(16); // the disk fills after the new file's first bytes
		EXPECT_EQ(write_settings_file(Path().c_str(), larger), status_from_errno(EFBIG));
	}
	EXPECT_EQ(read_file(Path()), before);
	EXPECT_EQ(entries(fFolder.Path()), std::set<std::string>{"test.settings"});
}

} // namespace
