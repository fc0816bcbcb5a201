// SPDX-License-Identifier: GPL-2.0-or-later

#include <player/frontend/FrontEndService.h>

#include <tests/frontend/FrontEndTestSupport.h>
#include <tests/harness/TestFrontEndService.h>

#include <Messenger.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class FrontEndServiceTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fService.reset(new CTestFrontEndService);
		fService->Run();
	}

	BMessage Ask(uint32 what)
	{
		BMessage request(what);
		BMessage answer;
		EXPECT_EQ(BMessenger(fService.get()).SendMessage(&request, &answer), B_OK);
		return answer;
	}

	// The record of an information answer, empty when the answer has none of 116 bytes.
	std::string Record()
	{
		BMessage answer = Ask(MSG_FRONTEND_INFO);
		const void* data = nullptr;
		ssize_t size = 0;
		if (answer.what != MSG_FRONTEND_INFO ||
		    answer.FindData("Info", B_STRING_TYPE, &data, &size) != B_OK || size != 116)
			return {};
		return std::string(static_cast<const char*>(data), size);
	}

	looper_ptr<CTestFrontEndService> fService;
};

TEST_F(FrontEndServiceTest, AnswersRegistrationsWithAMessengerToItself)
{
	BMessage answer = Ask(MSG_FRONTEND_REGISTER);
	BMessenger service;
	ASSERT_EQ(answer.FindMessenger("Msgr", &service), B_OK);
	EXPECT_EQ(service, BMessenger(fService.get()));
	EXPECT_EQ(fService->CountRequests(MSG_FRONTEND_REGISTER), 1);
}

TEST_F(FrontEndServiceTest, PutsTheTitleAtByte12CutTo103BytesAndEndedByNul)
{
	struct Case
	{
		std::string title;
		std::string stored;
	};
	const Case cases[] = {
	    {"", ""},
	    {"Short", "Short"},
	    {std::string(103, 'x'), std::string(103, 'x')},
	    {std::string(150, 'y'), std::string(103, 'y')},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title.size());
		fService->SetTitle(c.title.c_str());
		std::string record = Record();
		ASSERT_EQ(record.size(), 116u);
		EXPECT_EQ(record.substr(0, 12), std::string(12, '\0'));
		EXPECT_EQ(std::string(record.c_str() + 12), c.stored);
		EXPECT_EQ(record[115], '\0');
	}
	EXPECT_EQ(fService->CountRequests(MSG_FRONTEND_INFO), 4);
}

TEST_F(FrontEndServiceTest, SendsARawRecordAsItStandsAndLetsAHookReshapeAnswers)
{
	char raw[116];
	std::memset(raw, 'r', sizeof(raw));
	fService->SetRecord(raw);
	EXPECT_EQ(Record(), std::string(raw, sizeof(raw)));

	fService->SetAnswerHook([](const BMessage& request, BMessage& answer) {
		if (request.what == MSG_FRONTEND_REGISTER)
			return false;
		answer.RemoveName("Info");
		answer.AddData("Info", B_RAW_TYPE, "abc", 3);
		return true;
	});
	BMessage info = Ask(MSG_FRONTEND_INFO);
	type_code type = 0;
	ASSERT_EQ(info.GetInfo("Info", &type), B_OK);
	EXPECT_EQ(type, static_cast<type_code>(B_RAW_TYPE));
	// No answer at all: the waiting sender gets the system's no-reply.
	EXPECT_NE(Ask(MSG_FRONTEND_REGISTER).what, MSG_FRONTEND_REGISTER);
}

} // namespace
