// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/frontend/KvAFE_Receiver.h>

#include <tests/frontend/FrontEndTestSupport.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPlayer.h>

#include <player/sdk/FrontEndProtocol.h>

#include <Handler.h>

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <vector>

namespace {

// Keeps the codes of the messages the receiver's looper default passes on.
class CPassedOnRecorder : public BHandler
{
public:
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fCodes.push_back(message->what);
	}
	std::vector<uint32> Codes()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fCodes;
	}

private:
	std::mutex fLock;
	std::vector<uint32> fCodes; // guarded by fLock
};

std::vector<uint8> pattern_bytes(size_t size, uint8 seed)
{
	std::vector<uint8> bytes(size);
	for (size_t i = 0; i < size; i++)
		bytes[i] = static_cast<uint8>(seed + i * 7) | 1; // never NUL
	return bytes;
}

BMessage info_answer(const char* field, type_code type, const std::vector<uint8>& bytes)
{
	BMessage answer(MSG_FRONTEND_INFO);
	answer.AddData(field, type, bytes.data(), bytes.size());
	return answer;
}

class ReceiverTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fLooper.reset(new KvAFE_Receiver);
		fReceiver = fLooper.get();
		ASSERT_GE(fReceiver->Run(), 0);
		fMailbox = BMessenger(fReceiver);
	}

	void Deliver(BMessage message)
	{
		ASSERT_EQ(fMailbox.SendMessage(&message), B_OK);
		flush_looper(fMailbox);
	}

	FrontEndInfo StoredRecord()
	{
		FrontEndInfo info{};
		EXPECT_TRUE(fReceiver->Lock());
		info = fReceiver->fLatestInfo;
		fReceiver->Unlock();
		return info;
	}

	BMessenger HostMessenger()
	{
		EXPECT_TRUE(fReceiver->Lock());
		BMessenger host = fReceiver->fHostMessenger;
		fReceiver->Unlock();
		return host;
	}

	bool Registered()
	{
		EXPECT_TRUE(fReceiver->Lock());
		bool registered = fReceiver->fRegistered;
		fReceiver->Unlock();
		return registered;
	}

	CTemporaryFolder fDesktop{kXdgConfig | kXdgDesktop};
	looper_ptr<KvAFE_Receiver> fLooper;
	KvAFE_Receiver* fReceiver = nullptr;
	BMessenger fMailbox;
};

TEST_F(ReceiverTest, StoresTheFirst116BytesOfAnInfoStringOfAtLeast116Bytes)
{
	struct Case
	{
		const char* field;
		type_code type;
		size_t size;
		bool stored;
	};
	const Case cases[] = {
	    {"Info", B_STRING_TYPE, 115, false},  {"Info", B_STRING_TYPE, 116, true},
	    {"Info", B_STRING_TYPE, 200, true},   {"Info", B_RAW_TYPE, 116, false},
	    {"Title", B_STRING_TYPE, 116, false}, {"Info", B_STRING_TYPE, 0, false},
	};
	uint8 seed = 1;
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.field << " " << c.size << " bytes");
		// A known record first, taken by the reader, so that an ignored answer shows.
		std::vector<uint8> before = pattern_bytes(116, seed++);
		Deliver(info_answer("Info", B_STRING_TYPE, before));
		FrontEndInfo taken;
		ASSERT_TRUE(take_record(*fReceiver, &taken));

		std::vector<uint8> sent = pattern_bytes(c.size, seed++);
		Deliver(info_answer(c.field, c.type, sent));
		FrontEndInfo stored = StoredRecord();
		const std::vector<uint8>& expected = c.stored ? sent : before;
		EXPECT_EQ(fReceiver->fNewInfo.load(), c.stored);
		EXPECT_EQ(std::memcmp(&stored, expected.data(), sizeof(stored)), 0);
	}
}

TEST_F(ReceiverTest, RecordWithoutNulGivesATitleOfAll104Bytes)
{
	std::vector<uint8> bytes = pattern_bytes(116, 3);
	Deliver(info_answer("Info", B_STRING_TYPE, bytes));
	FrontEndInfo info;
	ASSERT_TRUE(take_record(*fReceiver, &info));
	EXPECT_EQ(info.Title(),
	          std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 104));
}

TEST_F(ReceiverTest, RegistrationAnswerIsTakenOnlyWithAMessengerInMsgr)
{
	looper_ptr<BLooper> player(new BLooper("stand-in player"));
	player->Run();
	BMessenger playerMessenger(player.get());

	Deliver(BMessage(MSG_FRONTEND_REGISTER));
	BMessage wrongType(MSG_FRONTEND_REGISTER);
	wrongType.AddString("Msgr", "not a messenger");
	Deliver(wrongType);
	EXPECT_FALSE(Registered());
	EXPECT_FALSE(HostMessenger().IsValid());

	BMessage answer(MSG_FRONTEND_REGISTER);
	answer.AddMessenger("Msgr", playerMessenger);
	Deliver(answer);
	EXPECT_TRUE(Registered());
	EXPECT_EQ(HostMessenger(), playerMessenger);

	// A later answer without a messenger leaves the registration alone.
	Deliver(BMessage(MSG_FRONTEND_REGISTER));
	EXPECT_TRUE(Registered());
	EXPECT_EQ(HostMessenger(), playerMessenger);
}

TEST_F(ReceiverTest, OnlyUnknownCodesArePassedOnToTheLooperDefault)
{
	CPassedOnRecorder recorder;
	ASSERT_TRUE(fReceiver->LockLooper());
	fReceiver->SetNextHandler(&recorder);
	fReceiver->UnlockLooper();

	Deliver(info_answer("Info", B_STRING_TYPE, pattern_bytes(116, 5)));
	Deliver(BMessage(MSG_FRONTEND_REGISTER));
	Deliver(BMessage('Zzzz'));
	std::vector<uint32> codes = recorder.Codes();
	EXPECT_NE(std::find(codes.begin(), codes.end(), uint32('Zzzz')), codes.end());
	EXPECT_EQ(std::find(codes.begin(), codes.end(), uint32(MSG_FRONTEND_INFO)), codes.end());
	EXPECT_EQ(std::find(codes.begin(), codes.end(), uint32(MSG_FRONTEND_REGISTER)), codes.end());

	ASSERT_TRUE(fReceiver->LockLooper());
	fReceiver->SetNextHandler(nullptr);
	fReceiver->UnlockLooper();
}

TEST_F(ReceiverTest, WithoutItsSemaphoreTheMailboxTakesNothingAndSendsNothing)
{
	CTestPlayer player;
	ASSERT_EQ(delete_sem(fReceiver->fMailboxSem), B_OK);

	Deliver(info_answer("Info", B_STRING_TYPE, pattern_bytes(116, 9)));
	BMessage registration(MSG_FRONTEND_REGISTER);
	registration.AddMessenger("Msgr", BMessenger(&player.Service()));
	Deliver(registration);
	EXPECT_FALSE(fReceiver->Lock());
	EXPECT_FALSE(fReceiver->fNewInfo);

	BMessage request(MSG_FRONTEND_INFO);
	fReceiver->SendMsg(&request);
	flush_looper(BMessenger(CTestPlayer::kSignature));
	flush_looper(BMessenger(&player.Service()));
	EXPECT_EQ(player.Service().CountRequests(MSG_FRONTEND_REGISTER), 0);
	EXPECT_EQ(player.Service().CountRequests(MSG_FRONTEND_INFO), 0);
}

TEST_F(ReceiverTest, SendMsgWithoutAPlayerSendsNothingAndDoesNotWait)
{
	BMessage request(MSG_FRONTEND_INFO);
	bigtime_t start = system_time();
	// Each registration would cost 20 ms; ten calls that never register stay well below.
	for (int i = 0; i < 10; i++)
		fReceiver->SendMsg(&request);
	EXPECT_LT(system_time() - start, 200000);
	EXPECT_FALSE(Registered());
}

TEST_F(ReceiverTest, SendMsgRegistersWaitsAndForwardsWhenTheAnswerComesInTime)
{
	CTestPlayer player;
	player.Service().SetTitle("In time");
	CTestFrontEndService& service = player.Service();
	BMessage request(MSG_FRONTEND_INFO);

	// A loaded machine may now and then take longer than the 20 ms to answer, and that call
	// rightly drops its message; a fresh receiver tries again.
	bool forwarded = false;
	for (int attempt = 0; attempt < 5 && !forwarded; attempt++) {
		looper_ptr<KvAFE_Receiver> receiver(new KvAFE_Receiver);
		receiver->Run();
		int32 registrations = service.CountRequests(MSG_FRONTEND_REGISTER);
		int32 requests = service.CountRequests(MSG_FRONTEND_INFO);

		bigtime_t start = system_time();
		receiver->SendMsg(&request);
		EXPECT_GE(system_time() - start, 20000);
		flush_looper(BMessenger(&service));
		EXPECT_EQ(service.CountRequests(MSG_FRONTEND_REGISTER), registrations + 1);
		forwarded = service.CountRequests(MSG_FRONTEND_INFO) > requests;
		if (forwarded) {
			FrontEndInfo info;
			ASSERT_TRUE(wait_for([&] { return take_record(*receiver, &info); }));
			EXPECT_EQ(info.Title(), "In time");
		}
	}
	EXPECT_TRUE(forwarded);
}

TEST_F(ReceiverTest, SendMsgDropsTheMessageWhenTheRegistrationAnswerIsLate)
{
	CTestPlayer player;
	player.Service().SetAnswerDelay(1000000);
	BMessage request(MSG_FRONTEND_INFO);

	fReceiver->SendMsg(&request);
	ASSERT_TRUE(wait_for([&] { return Registered(); }));
	flush_looper(BMessenger(&player.Service()));
	EXPECT_EQ(player.Service().CountRequests(MSG_FRONTEND_REGISTER), 1);
	EXPECT_EQ(player.Service().CountRequests(MSG_FRONTEND_INFO), 0);
}

TEST_F(ReceiverTest, ForwardingToARegisteredPlayerDoesNotWait)
{
	CTestPlayer player;
	BMessage answer(MSG_FRONTEND_REGISTER);
	answer.AddMessenger("Msgr", BMessenger(&player.Service()));
	Deliver(answer);

	BMessage request(MSG_FRONTEND_INFO);
	bigtime_t start = system_time();
	for (int i = 0; i < 10; i++)
		fReceiver->SendMsg(&request);
	EXPECT_LT(system_time() - start, 200000);
	EXPECT_TRUE(player.Service().WaitForRequests(MSG_FRONTEND_INFO, 10, kGenerousTimeout));
	EXPECT_EQ(player.Service().CountRequests(MSG_FRONTEND_REGISTER), 0);
}

TEST_F(ReceiverTest, LaunchingAnAbsentPlayerThatCannotBeFoundFailsQuietly)
{
	fReceiver->fLaunchHost = true;
	BMessage request(MSG_FRONTEND_INFO);
	fReceiver->StartKvAmp();
	fReceiver->SendMsg(&request);
	EXPECT_FALSE(Registered());
	EXPECT_FALSE(BMessenger(KVAMP_APP_SIGNATURE).IsValid());
}

} // namespace
