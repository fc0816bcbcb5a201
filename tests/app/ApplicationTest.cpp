// SPDX-License-Identifier: GPL-2.0-or-later

#include <Application.h>

#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include <tests/app/MessageLog.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Signatures differ per process, as tests of several suites may run at once.
std::string test_signature(const char* name)
{
	return "application/x-vnd.Glowbar-" + std::string(name) + "-" + std::to_string(getpid());
}

class CTestApplication : public BApplication
{
public:
	CTestApplication(const char* signature, CMessageLog& log) : BApplication(signature), fLog(log)
	{
	}
	void ReadyToRun() override { fReadyCount++; }
	void MessageReceived(BMessage* message) override { fLog.Add(message, this); }
	bool QuitRequested() override { return fMayQuit; }

	std::atomic<int> fReadyCount{0};
	std::atomic<bool> fMayQuit{true};

private:
	CMessageLog& fLog;
};

} // namespace

TEST(ApplicationTest, RunsInTheCallingThreadAndIsFoundBySignatureUntilItQuits)
{
	const std::string signature = test_signature("Run");
	CMessageLog log;
	auto* application = new CTestApplication(signature.c_str(), log);
	ASSERT_EQ(application->InitCheck(), B_OK);
	EXPECT_EQ(be_app, application);
	EXPECT_TRUE(be_app_messenger.IsValid());
	EXPECT_TRUE(be_roster->IsRunning(signature.c_str()));
	std::string upper = signature;
	for (char& c : upper)
		c = char(toupper(c));
	EXPECT_TRUE(be_roster->IsRunning(upper.c_str()));

	std::thread other([&] {
		ASSERT_TRUE(wait_for([&] { return application->fReadyCount.load() == 1; }));
		status_t result;
		BMessenger messenger(signature.c_str(), -1, &result);
		EXPECT_EQ(result, B_OK);
		EXPECT_EQ(messenger.SendMessage('HELO'), B_OK);
		ASSERT_TRUE(log.WaitFor(1));
		ASSERT_TRUE(application->Lock());
		application->Quit();
	});
	thread_id thread = application->Run();
	other.join();

	EXPECT_EQ(thread, find_thread(NULL));
	EXPECT_EQ(application->fReadyCount.load(), 1);
	ASSERT_EQ(log.Received().size(), 1u);
	EXPECT_EQ(log.Received()[0].thread, thread);

	app_info info;
	ASSERT_EQ(application->GetAppInfo(&info), B_OK);
	EXPECT_EQ(info.team, getpid());
	EXPECT_EQ(info.thread, thread);
	EXPECT_EQ(signature, info.signature);
	char executable[PATH_MAX];
	ASSERT_NE(realpath("/proc/self/exe", executable), nullptr);
	ASSERT_NE(info.ref.path(), nullptr);
	EXPECT_STREQ(info.ref.path(), executable);

	EXPECT_FALSE(be_roster->IsRunning(signature.c_str()));
	EXPECT_FALSE(BMessenger(signature.c_str()).IsValid());
	delete application;
	EXPECT_EQ(be_app, nullptr);
	EXPECT_FALSE(be_app_messenger.IsValid());
}

TEST(ApplicationTest, SignaturesAreCheckedAndTakenOnce)
{
	const std::string signature = test_signature("Once");
	CMessageLog log;
	CTestApplication first(signature.c_str(), log);
	ASSERT_EQ(first.InitCheck(), B_OK);
	status_t error;
	BApplication second(signature.c_str(), &error);
	EXPECT_EQ(error, B_ALREADY_RUNNING);
	EXPECT_EQ(be_app, &first);
	for (const char* bad : {(const char*)NULL, "", "text/html", "application/"}) {
		BApplication invalid(bad, &error);
		EXPECT_EQ(error, B_BAD_VALUE) << (bad != nullptr ? bad : "NULL");
		EXPECT_NE(invalid.Run(), B_OK);
	}

	status_t result;
	BMessenger none(test_signature("None").c_str(), -1, &result);
	EXPECT_EQ(result, B_NAME_NOT_FOUND);
	BMessenger otherTeam(signature.c_str(), getpid() + 1, &result);
	EXPECT_EQ(result, B_BAD_TEAM_ID);
	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(signature.c_str(), &info), B_OK);
	EXPECT_EQ(info.thread, -1);
	EXPECT_EQ(be_roster->GetAppInfo(test_signature("None").c_str(), &info), B_ERROR);
}

TEST(ApplicationTest, QuitRequestedMessageEndsRunOnlyWhenAllowed)
{
	const std::string signature = test_signature("QuitRequested");
	CMessageLog log;
	CTestApplication application(signature.c_str(), log);
	application.fMayQuit = false;
	std::thread other([&] {
		BMessenger messenger(signature.c_str());
		EXPECT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
		BMessage reply;
		EXPECT_EQ(messenger.SendMessage('PING', &reply), B_OK);
		EXPECT_TRUE(messenger.IsValid());
		application.fMayQuit = true;
		EXPECT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	});
	application.Run();
	other.join();
	EXPECT_EQ(log.Whats(), std::vector<uint32>{'PING'});
	EXPECT_FALSE(be_roster->IsRunning(signature.c_str()));
}
