// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Writing to a file descriptor as a program that reports its errors needs it: every byte, or a
// status that says why not. A write the system would answer with a signal that ends the
// program (SIGXFSZ past the file size limit, SIGPIPE on a pipe or FIFO whose reader has gone)
// fails with that error instead, and a descriptor that is not ready (a non-blocking pipe the
// reader does not empty) is waited for a bounded time only.

#include <SupportDefs.h>

#include <cstddef>

// How long write_fully waits for a descriptor that takes nothing before it gives up.
constexpr bigtime_t kWriteStallLimit = 1000000;

// Writes all of bytes to fd, going on after interrupted and partial writes. The signals are
// held back in the calling thread only, so that this serves inside a host's process as well.
status_t write_fully(int fd, const void* bytes, size_t length);
