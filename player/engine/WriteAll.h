#pragma once

#include <cerrno>
#include <string_view>
#include <unistd.h>

// Writes all of text to fd, going on after interrupted and partial writes; stops quietly at
// an error, since its callers have nowhere better to report one.
inline void write_all(int fd, std::string_view text)
{
	while (!text.empty()) {
		const ssize_t done = write(fd, text.data(), text.size());
		if (done < 0 && errno == EINTR)
			continue;
		if (done <= 0)
			return;
		text.remove_prefix(size_t(done));
	}
}
