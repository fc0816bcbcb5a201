// SPDX-License-Identifier: GPL-2.0-or-later

#include <Errors.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

TEST(ErrorsTest, ErrnoValuesMapToStatusCodesAndBack)
{
	struct Case
	{
		int error;
		int32_t status;
	};
	const Case cases[] = {
	    {ENOENT, B_ENTRY_NOT_FOUND}, {EACCES, B_PERMISSION_DENIED},
	    {ENOMEM, B_NO_MEMORY},       {EIO, B_IO_ERROR},
	    {EINVAL, B_BAD_VALUE},       {EBUSY, B_BUSY},
	    {EEXIST, B_FILE_EXISTS},     {ENOTDIR, B_NOT_A_DIRECTORY},
	    {EISDIR, B_IS_A_DIRECTORY},  {ENAMETOOLONG, B_NAME_TOO_LONG},
	    {ETIMEDOUT, B_TIMED_OUT},    {EAGAIN, B_WOULD_BLOCK},
	    {EINTR, B_INTERRUPTED},      {ENOTSUP, B_UNSUPPORTED},
	    {ENOTTY, B_NOT_A_TERMINAL},  {ENXIO, B_DEV_NOT_READY},
	    {EPIPE, B_BUSTED_PIPE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(strerrorname_np(c.error));
		EXPECT_EQ(status_from_errno(c.error), c.status);
		EXPECT_EQ(errno_from_status(c.status), c.error);
	}
	// Two errno values share a code; the code maps back to the first.
	EXPECT_EQ(status_from_errno(EPERM), B_PERMISSION_DENIED);
	EXPECT_EQ(status_from_errno(0), B_OK);
	EXPECT_EQ(errno_from_status(B_OK), 0);
}

TEST(ErrorsTest, OtherErrnoValuesKeepTheirNumberAboveThePosixBase)
{
	for (int error : {EDOM, ENOLINK, EPROTO, EHOSTUNREACH}) {
		int32_t status = status_from_errno(error);
		EXPECT_EQ(status, B_POSIX_ERROR_BASE + error);
		EXPECT_LT(status, 0);
		EXPECT_EQ(errno_from_status(status), error);
		EXPECT_STREQ(status_text(status), strerrordesc_np(error));
	}
}

TEST(ErrorsTest, EveryCodeHasAClearText)
{
	struct Case
	{
		int32_t status;
		const char* text;
	};
	const Case cases[] = {
	    {B_OK, "No error"},
	    {B_ENTRY_NOT_FOUND, "No such file or directory"},
	    {B_PERMISSION_DENIED, "Permission denied"},
	    {B_TIMED_OUT, "Operation timed out"},
	    {B_BAD_SEM_ID, "Bad semaphore ID"},
	    {B_UNSUPPORTED, "Operation not supported"},
	    {B_NOT_A_TERMINAL, "Not a terminal device"},
	    {B_BUSY, "Device or resource busy"},
	    {B_ALREADY_RUNNING, "Already running"},
	    {B_POSIX_ERROR_BASE + ENODEV, "No such device"},
	    {B_GENERAL_ERROR_BASE + 0x7ff, "Unknown error"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(status_text(c.status), c.text) << c.status;
}

TEST(ErrorsTest, TextsCanBeAskedFromManyThreads)
{
	std::vector<std::thread> threads;
	std::atomic<int> wrong{0};
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([&, i] {
			for (int round = 0; round < 1000; round++) {
				int error = (i + round) % 2 == 0 ? ENODEV : EDOM;
				const char* expected = error == ENODEV ? "No such device" : strerrordesc_np(EDOM);
				if (std::strcmp(status_text(status_from_errno(error)), expected) != 0)
					wrong++;
			}
		});
	}
	for (auto& thread : threads)
		thread.join();
	EXPECT_EQ(wrong, 0);
}
