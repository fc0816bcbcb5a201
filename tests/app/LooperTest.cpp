// SPDX-License-Identifier: GPL-2.0-or-later

#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>

#include <tests/app/MessageLog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Quits a running looper the way its owner does: lock, then Quit.
void quit(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

// A looper whose handler blocks until released, to hold a dispatch in progress.
class CBlockingLooper : public BLooper
{
public:
	CBlockingLooper() : BLooper("blocking looper") {}
	void MessageReceived(BMessage*) override
	{
		fEntered = true;
		std::unique_lock<std::mutex> lock(fMutex);
		fChanged.wait(lock, [this] { return fReleased; });
	}
	void Release()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fReleased = true;
		fChanged.notify_all();
	}
	std::atomic<bool> fEntered{false};

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fReleased = false;
};

} // namespace

TEST(LooperTest, DeliversMessagesInOrderInItsOwnNamedThread)
{
	CMessageLog log;
	auto* looper = new CLoggingLooper(log, "order looper");
	EXPECT_EQ(looper->Thread(), B_ERROR);
	thread_id thread = looper->Run();
	ASSERT_GT(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_STREQ(info.name, "order looper");

	for (uint32 i = 0; i < 100; i++)
		ASSERT_EQ(looper->PostMessage('M000' + i), B_OK);
	ASSERT_TRUE(log.WaitFor(100));
	std::vector<CReceived> received = log.Received();
	for (uint32 i = 0; i < 100; i++) {
		EXPECT_EQ(received[i].what, 'M000' + i);
		EXPECT_EQ(received[i].thread, thread);
	}
	quit(looper);
}

TEST(LooperTest, PostMessageNeverWaitsForRoomInAFullQueue)
{
	CMessageLog log;
	auto* looper = new CLoggingLooper(log, "full looper", 3);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(looper->PostMessage('FULL'), B_OK);
	EXPECT_EQ(looper->PostMessage('FULL'), B_WOULD_BLOCK);

	BMessenger messenger(looper);
	BMessage message('MORE');
	EXPECT_EQ(messenger.SendMessage(&message, (BHandler*)NULL, 0), B_WOULD_BLOCK);
	bigtime_t start = system_time();
	EXPECT_EQ(messenger.SendMessage(&message, (BHandler*)NULL, 100000), B_TIMED_OUT);
	bigtime_t waited = system_time() - start;
	EXPECT_GE(waited, 100000);
	EXPECT_LT(waited, 10000000);

	// Once the looper runs, the queue drains and there is room again.
	looper->Run();
	ASSERT_TRUE(log.WaitFor(3));
	EXPECT_EQ(messenger.SendMessage(&message, (BHandler*)NULL, 10000000), B_OK);
	ASSERT_TRUE(log.WaitFor(4));
	quit(looper);
}

TEST(LooperTest, SenderWaitingForRoomFailsWhenTheTargetQuits)
{
	CMessageLog log;
	auto* looper = new CLoggingLooper(log, "quitting looper", 1);
	ASSERT_EQ(looper->PostMessage('FULL'), B_OK);
	BMessenger messenger(looper);
	std::atomic<status_t> result{B_OK};
	std::thread sender([&] {
		BMessage message('WAIT');
		result = messenger.SendMessage(&message);
	});
	quit(looper);
	sender.join();
	EXPECT_EQ(result.load(), B_BAD_PORT_ID);
}

TEST(LooperTest, QuitFromAnotherThreadEndsTheThreadAndDeletesTheLooper)
{
	CMessageLog log;
	std::atomic<bool> deleted{false};
	auto* looper = new CLoggingLooper(log);
	looper->fDeleted = &deleted;
	thread_id thread = looper->Run();
	BMessenger messenger(looper);
	EXPECT_TRUE(messenger.IsValid());

	quit(looper);
	EXPECT_TRUE(deleted);
	thread_info info;
	EXPECT_NE(get_thread_info(thread, &info), B_OK);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('GONE'), B_BAD_PORT_ID);
	BMessage reply;
	EXPECT_EQ(messenger.SendMessage('GONE', &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.LockTarget());
	BLooper* target = looper;
	EXPECT_EQ(messenger.Target(&target), nullptr);
	EXPECT_EQ(target, nullptr);
}

TEST(LooperTest, QuitFromInsideDeletesTheLooperAfterTheMessage)
{
	class CSelfQuitting : public CLoggingLooper
	{
	public:
		using CLoggingLooper::CLoggingLooper;
		void MessageReceived(BMessage* message) override
		{
			CLoggingLooper::MessageReceived(message);
			if (message->what == 'QUIT')
				Quit();
		}
	};
	CMessageLog log;
	std::atomic<bool> deleted{false};
	auto* looper = new CSelfQuitting(log);
	looper->fDeleted = &deleted;
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_EQ(messenger.SendMessage('QUIT'), B_OK);
	// The looper may be gone by now; a messenger, unlike the pointer, stays safe to use.
	messenger.SendMessage('LATE');
	ASSERT_TRUE(wait_for([&] { return deleted.load(); }));
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(log.Whats(), std::vector<uint32>{'QUIT'});
}

TEST(LooperTest, QuitRequestedDecidesWhetherTheLooperQuits)
{
	class CReluctant : public CLoggingLooper
	{
	public:
		using CLoggingLooper::CLoggingLooper;
		bool QuitRequested() override { return fMayQuit; }
		std::atomic<bool> fMayQuit{false};
	};
	CMessageLog log;
	std::atomic<bool> deleted{false};
	auto* looper = new CReluctant(log);
	looper->fDeleted = &deleted;
	looper->Run();
	BMessenger messenger(looper);

	ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
	// The synchronous ping is answered after the quit request was handled.
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage('PING', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
	EXPECT_FALSE(deleted);
	EXPECT_TRUE(messenger.IsValid());

	looper->fMayQuit = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_TRUE(wait_for([&] { return deleted.load(); }));
	EXPECT_FALSE(messenger.IsValid());
}

TEST(LooperTest, LockWaitsForTheDispatchInProgress)
{
	auto* looper = new CBlockingLooper;
	looper->Run();
	looper->PostMessage('BLCK');
	ASSERT_TRUE(wait_for([&] { return looper->fEntered.load(); }));
	EXPECT_EQ(looper->LockWithTimeout(0), B_WOULD_BLOCK);
	EXPECT_EQ(looper->LockWithTimeout(50000), B_TIMED_OUT);
	EXPECT_FALSE(looper->IsLocked());

	looper->Release();
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	looper->Unlock();
	looper->Quit();
}

TEST(LooperTest, ThreadsWaitingForTheLockFailWhenTheLooperQuits)
{
	CMessageLog log;
	auto* looper = new CLoggingLooper(log);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	// Through messengers: a thread that starts late must not call into the deleted looper.
	BMessenger messenger(looper);
	std::atomic<int> failed{0};
	std::vector<std::thread> waiters;
	for (int i = 0; i < 4; i++) {
		waiters.emplace_back([&] {
			if (!messenger.LockTarget())
				failed++;
		});
	}
	looper->Quit();
	for (std::thread& waiter : waiters)
		waiter.join();
	EXPECT_EQ(failed.load(), 4);
}

TEST(LooperTest, MessengersReachHandlersPreferredHandlerOrLooper)
{
	CMessageLog log;
	auto* looper = new CLoggingLooper(log);
	auto* handler = new CLoggingHandler(log);
	auto* preferred = new CLoggingHandler(log, "preferred");
	looper->AddHandler(handler);
	looper->AddHandler(preferred);
	EXPECT_EQ(looper->CountHandlers(), 3);
	looper->Run();

	status_t result;
	BMessenger toHandler(handler, looper, &result);
	EXPECT_EQ(result, B_OK);
	BMessenger toPreferred(NULL, looper, &result);
	EXPECT_EQ(result, B_OK);
	BMessenger toLooper(looper);
	ASSERT_EQ(toHandler.SendMessage('HNDL'), B_OK);
	ASSERT_EQ(toPreferred.SendMessage('NOPR'), B_OK); // no preferred handler yet: the looper
	ASSERT_TRUE(log.WaitFor(2));
	looper->SetPreferredHandler(preferred);
	ASSERT_EQ(toPreferred.SendMessage('PREF'), B_OK);
	ASSERT_EQ(looper->PostMessage('POST'), B_OK);
	ASSERT_EQ(toLooper.SendMessage('LOOP'), B_OK);
	ASSERT_TRUE(log.WaitFor(5));
	std::vector<CReceived> received = log.Received();
	EXPECT_EQ(received[0].handler, handler);
	EXPECT_EQ(received[1].handler, looper);
	EXPECT_EQ(received[2].handler, preferred);
	EXPECT_EQ(received[3].handler, looper);
	EXPECT_EQ(received[4].handler, looper);

	BLooper* other = new BLooper("other");
	BMessenger mismatched(handler, other, &result);
	EXPECT_EQ(result, B_MISMATCHED_VALUES);
	EXPECT_FALSE(mismatched.IsValid());
	EXPECT_EQ(other->PostMessage('MISM', handler), B_MISMATCHED_VALUES);
	delete other;

	// A handler that leaves its looper is no longer a valid target.
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->RemoveHandler(handler));
	looper->Unlock();
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_EQ(toHandler.SendMessage('LEFT'), B_BAD_HANDLER);
	delete handler;
	BMessenger fromDeleted(handler, NULL, &result);
	EXPECT_EQ(result, B_BAD_HANDLER);
	quit(looper);
}

TEST(LooperTest, MessengerFieldsRoundTripToTheSameTarget)
{
	CMessageLog log;
	auto* looper = new CLoggingLooper(log);
	BMessenger messenger(looper);
	BMessage message;
	ASSERT_EQ(message.AddMessenger("Msgr", messenger), B_OK);
	std::vector<char> flat(message.FlattenedSize());
	ASSERT_EQ(message.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	BMessenger found;
	ASSERT_EQ(copy.FindMessenger("Msgr", &found), B_OK);
	EXPECT_EQ(found, messenger);
	EXPECT_TRUE(found.IsValid());
	EXPECT_EQ(copy.FindMessenger("none", &found), B_NAME_NOT_FOUND);
	quit(looper);
	EXPECT_FALSE(found.IsValid());
}

// Replies: the handler given as reply target gets what the receiver sends back.
TEST(LooperTest, SendReplyReachesTheReplyTarget)
{
	class CAnswering : public BLooper
	{
	public:
		CAnswering() : BLooper("answering") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'ASK ') {
				fWasDelivered = message->WasDelivered();
				fReturnValid = message->ReturnAddress().IsValid();
				BMessage reply('ANSR');
				reply.AddInt32("value", 42);
				fFirst = message->SendReply(&reply);
				fSecond = message->SendReply('AGIN');
			} else if (message->what == 'SYNC') {
				fSourceWaiting = message->IsSourceWaiting();
				BMessage reply('SANS');
				message->SendReply(&reply);
			}
		}
		std::atomic<bool> fWasDelivered{false}, fReturnValid{false}, fSourceWaiting{false};
		std::atomic<status_t> fFirst{B_ERROR}, fSecond{B_ERROR};
	};
	CMessageLog log;
	auto* answering = new CAnswering;
	answering->Run();
	auto* asking = new CLoggingLooper(log, "asking");
	auto* replyHandler = new CLoggingHandler(log, "reply handler");
	asking->AddHandler(replyHandler);
	asking->Run();

	BMessenger target(answering);
	BMessage question('ASK ');
	ASSERT_EQ(target.SendMessage(&question, BMessenger(replyHandler)), B_OK);
	ASSERT_TRUE(log.WaitFor(1));
	EXPECT_EQ(log.Received()[0].what, uint32('ANSR'));
	EXPECT_EQ(log.Received()[0].handler, replyHandler);
	EXPECT_FALSE(question.WasDelivered()); // the sender keeps its own, undelivered message

	// Answered after 'ASK ' was handled completely.
	BMessage reply;
	ASSERT_EQ(target.SendMessage('SYNC', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('SANS'));
	EXPECT_TRUE(reply.IsReply());
	EXPECT_TRUE(answering->fSourceWaiting);
	EXPECT_TRUE(answering->fWasDelivered);
	EXPECT_TRUE(answering->fReturnValid);
	EXPECT_EQ(answering->fFirst.load(), B_OK);
	EXPECT_EQ(answering->fSecond.load(), B_DUPLICATE_REPLY);

	BMessage notAnswered('NONE');
	EXPECT_EQ(notAnswered.SendReply('NOPE'), B_BAD_REPLY);

	quit(answering);
	quit(asking);
}

TEST(LooperTest, SynchronousSendsFailInsteadOfDeadlocking)
{
	class CSelfAsking : public BLooper
	{
	public:
		CSelfAsking() : BLooper("self asking") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'SELF') {
				BMessage reply;
				fResult = BMessenger(this).SendMessage('PING', &reply);
				message->SendReply('DONE');
			} else if (message->what == 'SLOW') {
				snooze(200000);
			}
		}
		std::atomic<status_t> fResult{B_OK};
	};
	auto* looper = new CSelfAsking;
	looper->Run();
	BMessenger messenger(looper);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage('SELF', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('DONE'));
	EXPECT_EQ(looper->fResult.load(), B_MESSAGE_TO_SELF);

	BMessage slow('SLOW');
	EXPECT_EQ(messenger.SendMessage(&slow, &reply, B_INFINITE_TIMEOUT, 1000), B_TIMED_OUT);
	quit(looper);
}

TEST(LooperTest, CommonFiltersRedirectOrSkipMessagesBeforeHandlerFilters)
{
	struct CRedirect : public BMessageFilter
	{
		CRedirect(uint32 command, BHandler* to) : BMessageFilter(command), fTo(to) {}
		filter_result Filter(BMessage*, BHandler** target) override
		{
			*target = fTo;
			return B_DISPATCH_MESSAGE;
		}
		BHandler* fTo;
	};
	// The hook is a plain function: its count lives outside the test, started afresh each run.
	static std::atomic<int> sSkipCalls;
	sSkipCalls = 0;
	CMessageLog log;
	auto* looper = new CLoggingLooper(log);
	auto* dialog = new CLoggingHandler(log, "dialog");
	looper->AddHandler(dialog);
	auto* outsider = new BLooper("outsider");

	looper->AddCommonFilter(new CRedirect('REDI', dialog));
	// A target outside the looper drops the message.
	looper->AddCommonFilter(new CRedirect('OUTS', outsider));
	looper->AddCommonFilter(new BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, 'SKIP',
	                                           [](BMessage*, BHandler**, BMessageFilter*) {
		                                           sSkipCalls++;
		                                           return B_SKIP_MESSAGE;
	                                           }));
	auto* remoteOnly =
	    new BMessageFilter(B_ANY_DELIVERY, B_REMOTE_SOURCE,
	                       [](BMessage*, BHandler**, BMessageFilter*) { return B_SKIP_MESSAGE; });
	looper->AddCommonFilter(remoteOnly);
	EXPECT_EQ(looper->CountCommonFilters(), 4);
	EXPECT_EQ(remoteOnly->Looper(), looper);
	// The dialog's own filter drops what is aimed at it with 'NULL'.
	dialog->AddFilter(new BMessageFilter(B_PROGRAMMED_DELIVERY, B_LOCAL_SOURCE, 'NULL',
	                                     [](BMessage*, BHandler** target, BMessageFilter*) {
		                                     *target = nullptr;
		                                     return B_DISPATCH_MESSAGE;
	                                     }));
	looper->Run();

	for (uint32 what : {'REDI', 'SKIP', 'OUTS', 'PASS'})
		looper->PostMessage(what);
	looper->PostMessage('NULL', dialog);
	looper->PostMessage('LAST', dialog);
	ASSERT_TRUE(log.WaitFor(3));
	// Messages arrive in order, so once 'LAST' is in, nothing else is coming.
	EXPECT_EQ(log.Whats(), (std::vector<uint32>{'REDI', 'PASS', 'LAST'}));
	EXPECT_EQ(log.Received()[0].handler, dialog);
	EXPECT_EQ(log.Received()[1].handler, looper);
	EXPECT_EQ(sSkipCalls.load(), 1);

	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->RemoveCommonFilter(remoteOnly));
	looper->Unlock();
	EXPECT_EQ(remoteOnly->Looper(), nullptr);
	delete remoteOnly;
	delete outsider;
	quit(looper);
}

// Senders, lockers and a quitting looper race; under the sanitizers nothing may touch freed
// memory, and every send either arrives or fails with B_BAD_PORT_ID.
TEST(LooperTest, ConcurrentSendsLocksAndQuitStaySafe)
{
	for (int round = 0; round < 20; round++) {
		CMessageLog log;
		auto* looper = new CLoggingLooper(log, "raced looper", 8);
		looper->Run();
		BMessenger messenger(looper);
		std::atomic<bool> badStatus{false};
		std::vector<std::thread> threads;
		for (int t = 0; t < 4; t++) {
			threads.emplace_back([&, t] {
				for (int i = 0; i < 50; i++) {
					BMessage message('RACE');
					status_t status = t == 0
					                      ? messenger.SendMessage(&message, (BHandler*)NULL, 1000)
					                      : messenger.SendMessage(&message);
					if (status != B_OK && status != B_BAD_PORT_ID && status != B_TIMED_OUT)
						badStatus = true;
					if (messenger.LockTarget()) {
						BLooper* target;
						messenger.Target(&target);
						if (target != nullptr)
							target->Unlock();
					}
				}
			});
		}
		if (round % 2 == 0)
			snooze(1000);
		quit(looper);
		for (std::thread& thread : threads)
			thread.join();
		EXPECT_FALSE(badStatus);
	}
}
