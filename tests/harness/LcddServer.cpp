// SPDX-License-Identifier: GPL-2.0-or-later

#include "LcddServer.h"

#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace {

// Runs LCDd as a child process from a configuration written once in the constructor, and talks to
// it over loopback TCP. Every Start() ends the previous child and gives the new one a log file
// numbered by the count of starts, which is how Log() joins the runs in order and TextFrame()
// finds the latest picture among them. Start() and the client's constructor both poll
// connect_local() until the server accepts.
const std::string kLcdd = "/usr/sbin/LCDd";
// The text driver writes its frames to standard output, which would otherwise sit in a
// buffer of LCDd's until it fills.
const std::string kLineBuffered = "/usr/bin/stdbuf";

// The caller owns the descriptor and closes it; -1 covers both no socket and a refused connection,
// so callers can simply try again. Close-on-exec keeps the connection from being held open by
// programs the test starts later.
int connect_local(int port)
{
	const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(uint16_t(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
		return fd;
	if (fd >= 0)
		close(fd);
	return -1;
}

} // namespace

std::string lcdd_driver_folder()
{
	if (access(kLcdd.c_str(), X_OK) != 0)
		return "";
	// The trailing slash matters: the driver's file name is appended straight to the folder.
	for (const char* folder : {"/usr/lib/x86_64-linux-gnu/lcdproc/", "/usr/lib/lcdproc/"}) {
		if (std::filesystem::exists(std::string(folder) + "MtxOrb.so"))
			return folder;
	}
	return "";
}

std::vector<std::string> hostile_titles()
{
	// Mind the two levels of escapes: "a\nscreen_del glowbar" holds a real line end, while \\n
	// further down is a backslash and the letter n.
	return {
	    "say \"hi\"",    "C:\\music\\",           "ends in \\",
	    "{braces} }{",   "\" screen_del glowbar", "a\nscreen_del glowbar",
	    "a\rb\\nc\\\"d", "\"}\"{\"\\\"",
	};
}

CLcddServer::CLcddServer(const std::string& folder, const std::string& driver,
                         const std::string& driverSection, int port)
    : fFolder(folder), fPort(port)
{
	fConfiguration = write_configuration(
	    folder + "/LCDd.conf",
	    "[server]\nDriverPath=" + lcdd_driver_folder() + "\nDriver=" + driver +
	        "\nBind=127.0.0.1\nPort=" + std::to_string(port) +
	        "\nReportToSyslog=no\nReportLevel=4\nForeground=yes\nServerScreen=no\n"
	        "Heartbeat=off\nTitleSpeed=0\n[" +
	        driver + "]\n" + driverSection);
}

CLcddServer::~CLcddServer()
{
	Stop();
}

bool CLcddServer::Start()
{
	// The old server has to be gone first, as the new one listens on the same port.
	Stop();
	fRuns++;
	fProcess = std::make_unique<CDriverProcess>(
	    kLineBuffered, std::vector<std::string>{"-oL", kLcdd, "-c", fConfiguration, "-f"},
	    fFolder + "/lcdd-" + std::to_string(fRuns) + ".log");
	// An LCDd that exits early ends the wait at once instead of using up the time-out. That case
	// returns true from the condition too, so Running() is asked again afterwards to tell it from
	// success.
	return wait_for([&] {
		       if (!Running())
			       return true;
		       const int fd = connect_local(fPort);
		       if (fd >= 0)
			       close(fd);
		       return fd >= 0;
	       }) &&
	       Running();
}

void CLcddServer::Stop(int signal)
{
	if (fProcess)
		fProcess->Kill(signal);
}

bool CLcddServer::Running() const
{
	return fProcess && fProcess->Running();
}

std::string CLcddServer::PortName() const
{
	return "lcdproc://127.0.0.1:" + std::to_string(fPort);
}

std::string CLcddServer::Log() const
{
	std::string log;
	// Runs count from 1 because Start() raises fRuns before it names the log.
	for (int run = 1; run <= fRuns; run++)
		log += read_file(fFolder + "/lcdd-" + std::to_string(run) + ".log");
	return log;
}

CLcdClient::CLcdClient(int port)
{
	wait_for([&] { return (fSocket = connect_local(port)) >= 0; });
	// A silent server fails the test with an empty answer instead of hanging it.
	const timeval timeout{kGenerousTimeout / 1000000, 0};
	if (fSocket >= 0)
		setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}

CLcdClient::~CLcdClient()
{
	if (fSocket >= 0)
		close(fSocket);
}

std::string CLcdClient::Send(const std::string& line)
{
	const std::string out = line + "\n";
	// A command that did not go out whole gets no answer, so none is waited for.
	if (write(fSocket, out.data(), out.size()) != ssize_t(out.size()))
		return "";
	for (;;) {
		std::string answer = ReadLine();
		// rfind() at position 0 is a prefix test. An empty line, as a time-out gives, passes it
		// and ends the loop.
		if (answer.rfind("listen", 0) != 0 && answer.rfind("ignore", 0) != 0)
			return answer;
	}
}

std::string CLcdClient::ReadLine()
{
	std::string line;
	char byte;
	// One byte at a time, so nothing after the line end is taken from the socket and lost to the
	// next call. A time-out or a closed connection ends the line with what came so far.
	while (read(fSocket, &byte, 1) == 1 && byte != '\n')
		line += byte;
	return line;
}

std::vector<std::string> CLcddServer::TextFrame(int32 columns, int32 rows) const
{
	// "+----+", a "|...|" line a row, "+----+".
	const std::string border = "+" + std::string(size_t(columns), '-') + "+";
	std::vector<std::string> lines;
	std::istringstream in(Log());
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	for (size_t end = lines.size(); end-- > size_t(rows);) {
		if (lines[end] != border || lines[end - size_t(rows) - 1] != border)
			continue;
		std::vector<std::string> frame;
		for (size_t row = end - size_t(rows); row < end; row++) {
			const std::string& line = lines[row];
			if (line.size() != size_t(columns) + 2 || line.front() != '|' || line.back() != '|')
				break;
			frame.push_back(line.substr(1, size_t(columns)));
		}
		if (frame.size() == size_t(rows))
			return frame;
	}
	return {};
}
