// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/frontend/KvAmp_FrontEnd.h>

#include <tests/frontend/FrontEndTestSupport.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPlayer.h>

#include <player/sdk/FrontEndProtocol.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace {

constexpr bigtime_t kInterval = 500000;
// Sending may wait for room in the player's queue, twice per pass when it registers.
constexpr bigtime_t kStopBound = 3 * kInterval;

class FrontEndTest : public ::testing::Test
{
protected:
	// Started as the add-on's owner starts it: flags first, then the thread.
	std::unique_ptr<KvAmp_FrontEnd> StartFrontEnd(bigtime_t interval, bool launchHost = false)
	{
		auto frontEnd = std::make_unique<KvAmp_FrontEnd>(true, interval);
		frontEnd->fReceiver->fLaunchHost = launchHost;
		EXPECT_EQ(frontEnd->Start("Kv-Amp FrontEnd", B_DISPLAY_PRIORITY), B_OK);
		return frontEnd;
	}

	static bool Registered(KvAFE_Receiver& receiver)
	{
		if (!receiver.Lock())
			return false;
		bool registered = receiver.fRegistered;
		receiver.Unlock();
		return registered;
	}

	static bigtime_t TimeToAbort(KvAmp_FrontEnd& frontEnd)
	{
		bigtime_t start = system_time();
		frontEnd.Abort();
		return system_time() - start;
	}

	CTemporaryFolder fDesktop{kXdgConfig | kXdgDesktop};
};

TEST_F(FrontEndTest, RegistersOnceAndPollsThePlayerTwiceASecond)
{
	CTestPlayer player;
	player.Service().SetTitle("Polled");
	auto frontEnd = std::make_unique<KvAmp_FrontEnd>(true, kInterval);
	frontEnd->fPriority = 12;
	ASSERT_EQ(frontEnd->Start("Kv-Amp FrontEnd", B_DISPLAY_PRIORITY), B_OK);
	CTestFrontEndService& service = player.Service();

	// The rate over six intervals, about three seconds, between the arrivals of the requests.
	constexpr int32 kRequests = 7;
	ASSERT_TRUE(service.WaitForRequests(MSG_FRONTEND_INFO, kRequests, kGenerousTimeout));
	const std::vector<bigtime_t> times = service.RequestTimes(MSG_FRONTEND_INFO);
	const double seconds = (times[kRequests - 1] - times[0]) / 1e6;
	const double rate = (kRequests - 1) / seconds;
	EXPECT_GE(rate, 1.3);
	EXPECT_LE(rate, 2.7);

	// The answer to the first registration may come after the first request has registered
	// again; no more follow while the player's messenger stays valid.
	int32 registrations = service.CountRequests(MSG_FRONTEND_REGISTER);
	EXPECT_GE(registrations, 1);
	EXPECT_LE(registrations, 2);

	FrontEndInfo info;
	ASSERT_TRUE(wait_for([&] { return take_record(*frontEnd->fReceiver, &info); }));
	EXPECT_EQ(info.Title(), "Polled");

	thread_info loop;
	ASSERT_EQ(get_thread_info(frontEnd->fReceiver->Thread(), &loop), B_OK);
	EXPECT_EQ(loop.priority, 12);
}

TEST_F(FrontEndTest, AbortReturnsAtOnceWhenNoThreadWasStarted)
{
	KvAmp_FrontEnd frontEnd(true, kInterval);
	EXPECT_LT(TimeToAbort(frontEnd), kInterval);
	EXPECT_LT(TimeToAbort(frontEnd), kInterval);
	EXPECT_EQ(frontEnd.fExited.load(), 1);
}

TEST_F(FrontEndTest, StartRunsOneThreadAtATime)
{
	auto frontEnd = StartFrontEnd(10000);
	thread_id first = frontEnd->fThread;
	EXPECT_EQ(frontEnd->Start("Kv-Amp FrontEnd", B_DISPLAY_PRIORITY), B_ALREADY_RUNNING);
	EXPECT_EQ(frontEnd->fThread, first);
	EXPECT_EQ(frontEnd->fExited.load(), 0);

	frontEnd->Abort();
	EXPECT_EQ(frontEnd->fExited.load(), 1);
	ASSERT_EQ(frontEnd->Start("Kv-Amp FrontEnd", B_DISPLAY_PRIORITY), B_OK);
	EXPECT_NE(frontEnd->fThread, first);
	EXPECT_EQ(frontEnd->fQuit.load(), 0);
}

TEST_F(FrontEndTest, MainReturnsWithinOneIntervalOfTheQuitFlag)
{
	enum class Player
	{
		kAnswering,
		kSilent,
		kAbsent
	};
	for (Player kind : {Player::kAnswering, Player::kSilent, Player::kAbsent}) {
		SCOPED_TRACE(static_cast<int>(kind));
		std::unique_ptr<CTestPlayer> player;
		if (kind != Player::kAbsent)
			player = std::make_unique<CTestPlayer>();
		if (kind == Player::kSilent)
			player->Service().SetAnswerHook([](const BMessage&, BMessage&) { return false; });

		auto frontEnd = StartFrontEnd(kInterval);
		if (player != nullptr) {
			ASSERT_TRUE(
			    player->Service().WaitForRequests(MSG_FRONTEND_REGISTER, 1, kGenerousTimeout));
		}
		EXPECT_LT(TimeToAbort(*frontEnd), kStopBound);
		EXPECT_EQ(frontEnd->fExited.load(), 1);
	}
}

TEST_F(FrontEndTest, AbortDoesNotWaitOutThePollingInterval)
{
	// An interval far longer than any stop may take: Abort must cut the pause short.
	constexpr bigtime_t kLongInterval = 60000000;
	CTestPlayer player;
	auto frontEnd = StartFrontEnd(kLongInterval);
	ASSERT_TRUE(player.Service().WaitForRequests(MSG_FRONTEND_INFO, 1, kGenerousTimeout));
	EXPECT_LT(TimeToAbort(*frontEnd), kStopBound);
	EXPECT_EQ(frontEnd->fExited.load(), 1);
}

TEST_F(FrontEndTest, AbortReturnsWhileThePlayerTakesNoMoreMessages)
{
	// Declared before the player, whose looper may still be in the hook while it stops.
	std::mutex lock;
	std::condition_variable released;
	bool release = false;
	// A player whose FrontEnd looper hangs on a request, with room for one more in its queue.
	CTestPlayer player(1);
	player.Service().SetAnswerHook([&](const BMessage& request, BMessage&) {
		if (request.what == MSG_FRONTEND_INFO) {
			std::unique_lock<std::mutex> guard(lock);
			released.wait(guard, [&] { return release; });
		}
		return true;
	});
	auto frontEnd = StartFrontEnd(1000);
	BMessenger service(&player.Service());
	ASSERT_TRUE(player.Service().WaitForRequests(MSG_FRONTEND_INFO, 1, kGenerousTimeout));
	// Fill what room is left, so that every further send has to wait.
	ASSERT_TRUE(wait_for([&] {
		BMessage probe('Prob');
		return service.SendMessage(&probe, static_cast<BHandler*>(nullptr), 0) == B_WOULD_BLOCK;
	}));

	auto stopped = std::async(std::launch::async, [&] { return TimeToAbort(*frontEnd); });
	bool returned =
	    stopped.wait_for(std::chrono::microseconds(kGenerousTimeout)) == std::future_status::ready;
	{
		std::lock_guard<std::mutex> guard(lock);
		release = true;
	}
	released.notify_all();
	EXPECT_TRUE(returned);
	EXPECT_LT(stopped.get(), kStopBound);
}

TEST_F(FrontEndTest, DeletingTheFrontEndEndsTheReceiverLoop)
{
	CTestPlayer player;
	auto frontEnd = StartFrontEnd(10000);
	ASSERT_TRUE(player.Service().WaitForRequests(MSG_FRONTEND_INFO, 1, kGenerousTimeout));
	BMessenger mailbox(frontEnd->fReceiver);
	thread_id loop = frontEnd->fReceiver->Thread();
	ASSERT_TRUE(mailbox.IsValid());

	frontEnd.reset();
	EXPECT_FALSE(mailbox.IsValid());
	thread_info info;
	EXPECT_TRUE(wait_for([&] { return get_thread_info(loop, &info) == B_BAD_THREAD_ID; }));
}

TEST_F(FrontEndTest, RegistersAgainWhenThePlayerComesBack)
{
	CTestPlayer player;
	player.Service().SetTitle("Before");
	auto frontEnd = StartFrontEnd(20000);
	KvAFE_Receiver& receiver = *frontEnd->fReceiver;
	FrontEndInfo info;
	ASSERT_TRUE(wait_for([&] { return take_record(receiver, &info) && info.Title() == "Before"; }));

	player.Stop();
	ASSERT_TRUE(wait_for([&] { return !Registered(receiver); }));
	player.Start();
	player.Service().SetTitle("After");
	ASSERT_TRUE(wait_for([&] { return take_record(receiver, &info) && info.Title() == "After"; }));
	EXPECT_GE(player.Service().CountRequests(MSG_FRONTEND_REGISTER), 1);
}

TEST_F(FrontEndTest, AnAbsentPlayerIsNeitherFoundNorWaitedFor)
{
	for (bool launchHost : {false, true}) {
		SCOPED_TRACE(launchHost ? "launching" : "not launching");
		auto frontEnd = StartFrontEnd(10000, launchHost);
		// Every pass registers anew and finds no player. Once a few have gone by and the
		// receiver has handled all that reached it, whatever they found would have come.
		ASSERT_TRUE(wait_for([&] { return frontEnd->fPasses >= 5; }));
		flush_looper(BMessenger(frontEnd->fReceiver));
		EXPECT_LT(TimeToAbort(*frontEnd), kStopBound);
		EXPECT_FALSE(Registered(*frontEnd->fReceiver));
		EXPECT_FALSE(frontEnd->fReceiver->fNewInfo);
	}
}

} // namespace
