// SPDX-License-Identifier: GPL-2.0-or-later

#include "MpdFollower.h"

#include <player/mpd/MpdTitle.h>

#include <TerminalText.h>

#include <mpd/client.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers from an MPD on the same box come at once; one that takes longer is as good as gone.
constexpr unsigned kAnswerTimeoutMs = 5000;
// What makes idle answer: the song or the state changed, the queue or the tags were edited.
constexpr mpd_idle kWatched = mpd_idle(MPD_IDLE_PLAYER | MPD_IDLE_QUEUE | MPD_IDLE_DATABASE);

std::string where(mpd_connection* connection)
{
	const mpd_settings* settings = mpd_connection_get_settings(connection);
	const char* host = settings != nullptr ? mpd_settings_get_host(settings) : nullptr;
	std::string place = host != nullptr ? host : "the default address";
	if (settings != nullptr && mpd_settings_get_port(settings) != 0 && host != nullptr &&
	    host[0] != '/' && host[0] != '@')
		place += ":" + std::to_string(mpd_settings_get_port(settings));
	return place;
}

CMpdFollower::State state_of(mpd_state state)
{
	switch (state) {
	case MPD_STATE_PLAY:
		return CMpdFollower::State::Playing;
	case MPD_STATE_PAUSE:
		return CMpdFollower::State::Paused;
	default:
		return CMpdFollower::State::Stopped;
	}
}

} // namespace

bool CMpdFollower::SplitAddress(const std::string& address, std::string& host, unsigned& port)
{
	host = address;
	port = 0;
	// "PASSWORD@" first, unless the address is an abstract socket's "@NAME".
	const size_t at = address.find('@', 1);
	const size_t place =
	    address.empty() || address[0] == '@' || at == std::string::npos ? 0 : at + 1;
	const std::string rest = address.substr(place);
	// A socket has no port, nor has an IPv6 address (more than one colon).
	const size_t colon = rest.find(':');
	if (rest.empty() || rest[0] == '/' || rest[0] == '@' || colon == std::string::npos ||
	    colon != rest.rfind(':'))
		return true;
	const std::string number = rest.substr(colon + 1);
	host = address.substr(0, place + colon);
	if (number.empty() || number.size() > 5 ||
	    number.find_first_not_of("0123456789") != std::string::npos)
		return false;
	port = unsigned(strtoul(number.c_str(), nullptr, 10));
	return port >= 1 && port <= 65535;
}

CMpdFollower::CMpdFollower(const std::string& address, ChangeHook changed, RefusedHook refused)
    : fChanged(std::move(changed)), fRefused(std::move(refused))
{
	SplitAddress(address, fHost, fPort);
	if (pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0)
		fWake[0] = fWake[1] = -1;
}

CMpdFollower::~CMpdFollower()
{
	fQuit = true;
	// A full pipe wakes the thread as well; what write says does not matter.
	if (fWake[1] >= 0)
		(void)!write(fWake[1], "q", 1);
	if (fThread.joinable())
		fThread.join();
	for (int descriptor : fWake)
		if (descriptor >= 0)
			close(descriptor);
}

void CMpdFollower::Start()
{
	fThread = std::thread(&CMpdFollower::Run, this);
}

std::string CMpdFollower::Title() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTitle;
}

CMpdFollower::State CMpdFollower::PlayState() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fState;
}

void CMpdFollower::Run()
{
	pthread_setname_np(pthread_self(), "mpd-follow");
	while (!fQuit) {
		// libmpdclient reads MPD_HOST and MPD_PORT for what the address leaves out.
		mpd_connection* connection =
		    mpd_connection_new(fHost.empty() ? nullptr : fHost.c_str(), fPort, kAnswerTimeoutMs);
		if (connection == nullptr)
			return;
		if (mpd_connection_get_error(connection) == MPD_ERROR_SUCCESS)
			Follow(connection);
		const bool carryOn = Lost(connection);
		mpd_connection_free(connection);
		if (!carryOn)
			return;
		Report(std::string(), State::Away);
		WaitFor(-1, int(kRetryInterval / 1000));
	}
}

void CMpdFollower::Follow(mpd_connection* connection)
{
	const mpd_settings* settings = mpd_connection_get_settings(connection);
	const char* password = settings != nullptr ? mpd_settings_get_password(settings) : nullptr;
	if (password != nullptr && !mpd_run_password(connection, password))
		return;
	if (fLossSaid)
		fprintf(stderr, "glowbar-player: following MPD at %s again\n",
		        terminal_text(where(connection)).c_str());
	fLossSaid = false;
	while (!fQuit && ReadState(connection)) {
		if (!mpd_send_idle_mask(connection, kWatched))
			return;
		if (!WaitFor(mpd_connection_get_fd(connection), -1))
			return;
		if (mpd_recv_idle(connection, false) == 0 &&
		    mpd_connection_get_error(connection) != MPD_ERROR_SUCCESS)
			return;
	}
}

bool CMpdFollower::ReadState(mpd_connection* connection)
{
	mpd_status* status = mpd_run_status(connection);
	if (status == nullptr)
		return false;
	const State state = state_of(mpd_status_get_state(status));
	mpd_status_free(status);
	std::string title;
	if (state != State::Stopped) {
		mpd_song* song = mpd_run_current_song(connection);
		if (song == nullptr && mpd_connection_get_error(connection) != MPD_ERROR_SUCCESS)
			return false;
		if (song != nullptr) {
			title = mpd_song_title(*song);
			mpd_song_free(song);
		}
	}
	Report(title, state);
	return true;
}

bool CMpdFollower::WaitFor(int descriptor, int timeoutMs)
{
	pollfd waits[2] = {{fWake[0], POLLIN, 0}, {descriptor, POLLIN, 0}};
	while (!fQuit) {
		const int ready = poll(waits, descriptor >= 0 ? 2 : 1, timeoutMs);
		if (ready >= 0 || errno != EINTR)
			return !fQuit && (ready > 0 || descriptor < 0);
	}
	return false;
}

bool CMpdFollower::Lost(mpd_connection* connection)
{
	if (fQuit)
		return false;
	const mpd_error error = mpd_connection_get_error(connection);
	const char* message = mpd_connection_get_error_message(connection);
	if (error == MPD_ERROR_SERVER) {
		const mpd_server_error refusal = mpd_connection_get_server_error(connection);
		if (refusal == MPD_SERVER_ERROR_PASSWORD || refusal == MPD_SERVER_ERROR_PERMISSION) {
			fRefused((refusal == MPD_SERVER_ERROR_PASSWORD
			              ? "MPD at " + where(connection) + " refused the password: "
			              : "MPD at " + where(connection) + " wants a password: ") +
			         message);
			return false;
		}
	}
	if (!fLossSaid)
		fprintf(stderr, "glowbar-player: no MPD at %s: %s; trying again every %d s\n",
		        terminal_text(where(connection)).c_str(),
		        terminal_text(error == MPD_ERROR_SUCCESS ? "it closed the connection" : message)
		            .c_str(),
		        int(kRetryInterval / 1000000));
	fLossSaid = true;
	return true;
}

void CMpdFollower::Report(const std::string& title, State state)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (title == fTitle && state == fState)
			return;
		fTitle = title;
		fState = state;
	}
	fChanged(title, state);
}
