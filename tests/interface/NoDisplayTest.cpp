#include <Alert.h>

#include <gtest/gtest.h>

// A process without a display: alerts must never wait for a user who cannot answer.
TEST(NoDisplayTest, AlertWithoutDisplayGoWritesTitleAndTextAndAnswersZeroAtOnce)
{
	testing::internal::CaptureStderr();
	BAlert* alert = new BAlert("SerialError", "Can't open serial port\nReason: gone", "OK", NULL,
	                           NULL, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	EXPECT_EQ(alert->Go(), 0);
	std::string written = testing::internal::GetCapturedStderr();
	EXPECT_NE(written.find("SerialError"), std::string::npos);
	EXPECT_NE(written.find("Can't open serial port\nReason: gone"), std::string::npos);
}
