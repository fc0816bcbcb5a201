// SPDX-License-Identifier: GPL-2.0-or-later

#include <Roster.h>

#include <Application.h>
#include <Message.h>

#include <tests/app/MessageLog.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A URL as help pages make them: unescaped, with spaces and both kinds of quotes.
const char* kAwkwardUrl = "file:///tmp/Glowbar help/it's \"quoted\" & $HOME;.html";
const char* kDesktopId = "glowbar-test-browser.desktop";

// Set only in the child process that LaunchStartsADesktopApplication starts.
const char* kChildFolderVariable = "GLOWBAR_LAUNCH_TEST_FOLDER";

class CApplicationThread
{
public:
	CApplicationThread(const char* signature, CMessageLog& log)
	{
		fApplication = new CLoggingApplication(signature, log);
		fThread = std::thread([this] { fApplication->Run(); });
	}
	~CApplicationThread()
	{
		if (fApplication->Lock())
			fApplication->Quit();
		fThread.join();
		delete fApplication;
	}

private:
	class CLoggingApplication : public BApplication
	{
	public:
		CLoggingApplication(const char* signature, CMessageLog& log)
		    : BApplication(signature), fLog(log)
		{
		}
		void MessageReceived(BMessage* message) override { fLog.Add(message, this); }
		CMessageLog& fLog;
	};

	CLoggingApplication* fApplication;
	std::thread fThread;
};

std::vector<std::string> read_arguments(const fs::path& record)
{
	const std::string all = read_file(record);
	std::vector<std::string> arguments;
	for (size_t start = 0; start < all.size();) {
		size_t end = all.find('\0', start);
		arguments.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

std::vector<fs::path> records_in(const fs::path& folder)
{
	std::vector<fs::path> records;
	for (const auto& entry : fs::directory_iterator(folder)) {
		std::string name = entry.path().filename();
		if (name.rfind("record-", 0) == 0 && entry.path().extension() != ".tmp")
			records.push_back(entry.path());
	}
	return records;
}

} // namespace

TEST(RosterTest, LaunchDeliversTheMessageToARunningApplication)
{
	std::string signature = "application/x-vnd.Glowbar-Browser-" + std::to_string(getpid());
	CMessageLog log;
	CApplicationThread browser(signature.c_str(), log);
	ASSERT_TRUE(be_roster->IsRunning(signature.c_str()));

	BMessage open('NPOP');
	open.AddString("be:url", kAwkwardUrl);
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(signature.c_str(), &open, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, getpid());
	EXPECT_EQ(be_roster->Launch(signature.c_str()), B_ALREADY_RUNNING);
	ASSERT_TRUE(log.WaitFor(1));
	EXPECT_EQ(log.Whats(), std::vector<uint32>{'NPOP'});
}

TEST(RosterTest, LaunchWithoutASignatureFails)
{
	BMessage open('NPOP');
	EXPECT_EQ(be_roster->Launch(NULL, &open), B_BAD_VALUE);
	EXPECT_EQ(be_roster->Launch("", &open), B_BAD_VALUE);
	EXPECT_FALSE(be_roster->IsRunning(NULL));
}

// The desktop's application database is read once per process, so the launch itself runs in
// a child process of this test binary that sees only a temporary XDG data folder.
TEST(RosterTest, LaunchStartsADesktopApplicationWithTheUrlAsOneArgument)
{
	CTemporaryFolder temporary;
	const fs::path folder = temporary.Path();
	fs::create_directories(folder / "data/applications");
	fs::create_directories(folder / "config");

	fs::path recorder = folder / "record";
	{
		std::ofstream script(recorder);
		script << "#!/bin/sh\n"
		          "out=\"$(dirname \"$0\")/record-$$\"\n"
		          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\" && "
		          "mv \"$out.tmp\" \"$out\"\n";
	}
	fs::permissions(recorder, fs::perms::owner_all);
	{
		std::ofstream entry(folder / "data/applications" / kDesktopId);
		entry << "[Desktop Entry]\nType=Application\nName=Glowbar test browser\n"
		      << "Exec=" << recorder.string() << " %u\n";
	}

	std::string self = fs::read_symlink("/proc/self/exe");
	std::vector<std::string> environment = {
	    std::string(kChildFolderVariable) + "=" + folder.string(),
	    "XDG_DATA_HOME=" + (folder / "data").string(),
	    "XDG_DATA_DIRS=" + (folder / "none").string(),
	    "XDG_CONFIG_HOME=" + (folder / "config").string(),
	    "XDG_CONFIG_DIRS=" + (folder / "none").string(),
	    "HOME=" + folder.string(),
	    "PATH=/usr/bin:/bin",
	    // No session bus: the launch must not reach the user's desktop.
	    "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder / "no-bus").string(),
	};
	// The sanitizers keep their settings (suppressions) in the child.
	for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
		if (const char* value = getenv(name))
			environment.push_back(std::string(name) + "=" + value);
	}
	std::vector<char*> envp;
	for (std::string& variable : environment)
		envp.push_back(variable.data());
	envp.push_back(nullptr);
	std::string filter = "--gtest_filter=RosterDesktopChild.*";
	char* argv[] = {self.data(), filter.data(), nullptr};

	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		execve(self.c_str(), argv, envp.data());
		_exit(127);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's launches failed";

	// Two launches: one with the URL, one by the id without suffix and without a message.
	ASSERT_TRUE(wait_for([&] { return records_in(folder).size() >= 2; }));
	std::multiset<std::vector<std::string>> launched;
	for (const fs::path& record : records_in(folder))
		launched.insert(read_arguments(record));
	// The desktop database may hand a local file's URL over as its path; either way the
	// program gets it whole, as one argument.
	std::string path = std::string(kAwkwardUrl).substr(strlen("file://"));
	std::multiset<std::vector<std::string>> asUrl = {{kAwkwardUrl}, {}};
	std::multiset<std::vector<std::string>> asPath = {{path}, {}};
	EXPECT_TRUE(launched == asUrl || launched == asPath) << ::testing::PrintToString(launched);
}

TEST(RosterDesktopChild, LaunchesTheDesktopEntry)
{
	if (getenv(kChildFolderVariable) == nullptr)
		GTEST_SKIP() << "runs only in the child of LaunchStartsADesktopApplication";
	BMessage open('NPOP');
	open.AddString("be:url", kAwkwardUrl);
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(kDesktopId, &open, &team), B_OK);
	EXPECT_GT(team, 0);
	EXPECT_EQ(be_roster->Launch("glowbar-test-browser"), B_OK);
	EXPECT_EQ(be_roster->Launch("glowbar-test-unknown.desktop", &open),
	          B_LAUNCH_FAILED_APP_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Glowbar-Unknown", &open),
	          B_LAUNCH_FAILED_APP_NOT_FOUND);
}
