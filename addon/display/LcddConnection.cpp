// SPDX-License-Identifier: GPL-2.0-or-later

#include "LcddConnection.h"

#include <Errors.h>
#include <OS.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>

namespace {

// The greeting is one short line; anything longer is not LCDd.
constexpr size_t kLongestGreeting = 512;

struct address_list_deleter
{
	void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// Waits until the socket is ready for `events` or the deadline passes; false on a time-out or a
// wake-up, with the status in `status`.
bool wait_until_ready(int socket, short events, int wakeFd, bigtime_t deadline, status_t* status)
{
	for (;;) {
		const bigtime_t left = deadline - system_time();
		if (left <= 0) {
			*status = B_TIMED_OUT;
			return false;
		}
		pollfd fds[2] = {{socket, events, 0}, {wakeFd, POLLIN, 0}};
		const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>((left + 999) / 1000));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready < 0) {
			*status = status_from_errno(errno);
			return false;
		}
		if (wakeFd >= 0 && (fds[1].revents & POLLIN) != 0) {
			*status = B_INTERRUPTED;
			return false;
		}
		if (fds[0].revents != 0)
			return true;
	}
}

status_t connect_one(const addrinfo& candidate, int wakeFd, bigtime_t deadline, int* connected)
{
	const int fd = socket(candidate.ai_family, candidate.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
	                      candidate.ai_protocol);
	if (fd < 0)
		return status_from_errno(errno);
	status_t status = B_OK;
	if (connect(fd, candidate.ai_addr, candidate.ai_addrlen) != 0) {
		if (errno != EINPROGRESS)
			status = status_from_errno(errno);
		else if (wait_until_ready(fd, POLLOUT, wakeFd, deadline, &status)) {
			int error = 0;
			socklen_t length = sizeof(error);
			getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
			status = error == 0 ? B_OK : status_from_errno(error);
		}
	}
	if (status != B_OK) {
		close(fd);
		return status;
	}
	*connected = fd;
	return B_OK;
}

status_t read_greeting(int fd, int wakeFd, bigtime_t deadline, lcdd_server* server)
{
	static const char kHello[] = "hello\n";
	if (send(fd, kHello, sizeof(kHello) - 1, MSG_NOSIGNAL) != ssize_t(sizeof(kHello) - 1))
		return status_from_errno(errno);
	std::string line;
	while (line.size() < kLongestGreeting) {
		char byte;
		const ssize_t got = recv(fd, &byte, 1, 0);
		if (got == 1) {
			if (byte == '\n')
				return parse_lcdd_greeting(line, server) ? B_OK : status_from_errno(EPROTO);
			line += byte;
			continue;
		}
		if (got == 0)
			return status_from_errno(ECONNRESET);
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN && errno != EWOULDBLOCK)
			return status_from_errno(errno);
		status_t status;
		if (!wait_until_ready(fd, POLLIN, wakeFd, deadline, &status))
			return status;
	}
	return status_from_errno(EPROTO);
}

int32 parse_number(std::string_view text)
{
	int32 value = 0;
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

std::string lcdd_quoted(std::string_view text)
{
	std::string result = "\"";
	for (char c : text) {
		if (c == '"' || c == '\\')
			result += '\\';
		// Braces are plain characters inside double quotes.
		result += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
	}
	return result + "\"";
}

bool parse_lcdd_greeting(std::string_view line, lcdd_server* server)
{
	lcdd_server result;
	std::string_view words[16];
	size_t count = 0;
	while (!line.empty() && count < std::size(words)) {
		const size_t start = line.find_first_not_of(' ');
		if (start == std::string_view::npos)
			break;
		line.remove_prefix(start);
		const size_t end = line.find(' ');
		words[count++] = line.substr(0, end);
		line.remove_prefix(end == std::string_view::npos ? line.size() : end);
	}
	if (count < 2 || words[0] != "connect" || words[1] != "LCDproc")
		return false;
	for (size_t i = 2; i + 1 < count; i++) {
		const std::string_view key = words[i];
		const std::string_view value = words[i + 1];
		if (i == 2)
			result.version = key;
		if (key == "protocol")
			result.protocol = value;
		else if (key == "wid")
			result.columns = parse_number(value);
		else if (key == "hgt")
			result.rows = parse_number(value);
		else if (key == "cellwid")
			result.cellWidth = parse_number(value);
		else if (key == "cellhgt")
			result.cellHeight = parse_number(value);
	}
	if (result.columns <= 0 || result.rows <= 0)
		return false;
	*server = result;
	return true;
}

int lcdd_connect(const lcdd_address& address, bigtime_t timeout, lcdd_server* server, int wakeFd)
{
	const bigtime_t deadline = system_time() + timeout;
	addrinfo hints{};
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	hints.ai_flags = AI_NUMERICSERV;
	addrinfo* found = NULL;
	const std::string port = std::to_string(address.port);
	const int resolved = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
	if (resolved != 0)
		return resolved == EAI_SYSTEM ? status_from_errno(errno) : B_NAME_NOT_FOUND;
	const std::unique_ptr<addrinfo, address_list_deleter> list(found);

	// The first address that takes the connection, and the reason the last one gave otherwise.
	status_t status = B_NAME_NOT_FOUND;
	for (const addrinfo* candidate = list.get(); candidate != NULL;
	     candidate = candidate->ai_next) {
		int fd = -1;
		status = connect_one(*candidate, wakeFd, deadline, &fd);
		if (status == B_OK)
			status = read_greeting(fd, wakeFd, deadline, server);
		if (status == B_OK)
			return fd;
		if (fd >= 0)
			close(fd);
		if (status == B_TIMED_OUT || status == B_INTERRUPTED)
			break;
	}
	return status;
}

status_t lcdd_answers(const char* portName, bigtime_t timeout, lcdd_server* server)
{
	lcdd_address address;
	status_t status = parse_lcdd_address(portName, &address);
	if (status != B_OK)
		return status;
	const int socket = lcdd_connect(address, timeout, server);
	if (socket < 0)
		return socket;
	close(socket);
	return B_OK;
}
