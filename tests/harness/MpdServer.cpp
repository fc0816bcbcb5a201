// SPDX-License-Identifier: GPL-2.0-or-later

#include "MpdServer.h"

#include <tests/harness/LocalPort.h>
#include <tests/harness/WaitFor.h>

#include <csignal>
#include <filesystem>
#include <fstream>

// Runs mpd as a child process in a folder of its own and controls it through the command-line
// client. The constructor only writes the folders and the configuration; Start() launches the
// server and polls it with a status command, and Kill() saves its error output so that Log() spans
// restarts. A password, when given, goes into the configuration, the client's host argument and
// Address() alike.
CMpdServer::CMpdServer(const std::string& folder, const std::string& password)
    : fFolder(folder), fPassword(password), fPort(free_local_port())
{
	std::filesystem::create_directories(MusicFolder());
	std::filesystem::create_directories(fFolder + "/playlists");
	std::ofstream configuration(fFolder + "/mpd.conf");
	configuration << "music_directory \"" << MusicFolder() << "\"\n"
	              << "playlist_directory \"" << fFolder << "/playlists\"\n"
	              << "db_file \"" << fFolder << "/database\"\n"
	              << "bind_to_address \"127.0.0.1\"\nport \"" << fPort << "\"\n"
	              << "zeroconf_enabled \"no\"\nauto_update \"no\"\n"
	              << (password.empty() ? ""
	                                   : "password \"" + password +
	                                         "@read,add,control\"\n"
	                                         "default_permissions \"\"\n")
	              << "audio_output {\n  type \"fifo\"\n  name \"fifo\"\n  path \"" << FifoPath()
	              << "\"\n  format \"" << kFifoFormat << "\"\n}\n"
	              << "audio_output {\n  type \"null\"\n  name \"null\"\n}\n";
}

CMpdServer::~CMpdServer()
{
	Kill();
}

bool CMpdServer::Installed()
{
	// Both programs are needed, since Start() itself uses the client to see whether the server
	// answers.
	return std::filesystem::exists(kProgram) && std::filesystem::exists(kClient);
}

bool CMpdServer::Start()
{
	// Frees the port and keeps the earlier run's log before fProcess is replaced.
	Kill();
	fProcess = std::make_unique<CPlayerProcess>(
	    CPlayerProcess::Setup{{kProgram, "--no-daemon", "--stderr", fFolder + "/mpd.conf"}, {}});
	return wait_for([this] { return !fProcess->Wait(0) && Mpc({"status"}); }, kGenerousTimeout,
	                50000);
}

void CMpdServer::Kill()
{
	if (fProcess == nullptr)
		return;
	fProcess->Signal(SIGKILL);
	fProcess->Wait(kGenerousTimeout);
	// Collected after the process has been waited for and before reset() destroys the object that
	// holds it.
	fOldLogs += fProcess->Errors();
	fProcess.reset();
}

bool CMpdServer::Mpc(const std::vector<std::string>& arguments, std::string* output)
{
	// The client takes a password as a prefix of the host, separated by @.
	std::vector<std::string> command = {kClient, "--host",
	                                    fPassword.empty() ? "127.0.0.1" : fPassword + "@127.0.0.1",
	                                    "--port", std::to_string(fPort)};
	command.insert(command.end(), arguments.begin(), arguments.end());
	CPlayerProcess mpc({command, {}});
	// Only exit status 0 is success; the output is handed over either way.
	const bool succeeded = mpc.Wait(kGenerousTimeout) == 0;
	if (output != nullptr)
		*output = mpc.Output();
	return succeeded;
}

std::string CMpdServer::Address() const
{
	return (fPassword.empty() ? "" : fPassword + "@") + "127.0.0.1:" + std::to_string(fPort);
}

std::string CMpdServer::Log()
{
	return fOldLogs + (fProcess != nullptr ? fProcess->Errors() : std::string());
}
