// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleProcess.h"

#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

// Runs the emulator as a child process and reads its screen through a file. The constructor
// derives the path of the port's link and the number of rows, which for "20x2" is the 2 after the
// x. Published() polls for that link, and ScreenRows() requests a dump by signal, then polls the
// file.
std::string runtime_folder(const std::map<std::string, std::string>& environment)
{
	const auto found = environment.find("XDG_RUNTIME_DIR");
	return found != environment.end() ? found->second : getenv("XDG_RUNTIME_DIR");
}

} // namespace

CModuleProcess::CModuleProcess(const std::map<std::string, std::string>& environment,
                               const std::string& screenFile, const std::string& size,
                               const std::string& name)
    : fScreenFile(screenFile), fLink(runtime_folder(environment) + "/glowbar/ports/" + name),
      fRows(size_t(std::atoi(size.substr(size.find('x') + 1).c_str()))),
      fProcess({{std::string(GLOWBAR_BIN_DIR) + "/mtxorb-emu", "--name", name, "--size", size,
                 "--screen", screenFile},
                environment})
{
}

bool CModuleProcess::Published()
{
	return wait_for([this] { return std::filesystem::is_symlink(fLink); });
}

std::vector<std::string> CModuleProcess::ScreenRows()
{
	// The emulator writes the file in place: it is whole once it holds every row.
	std::vector<std::string> rows;
	// Removed before the signal is sent, or the previous dump would pass for the new one.
	std::filesystem::remove(fScreenFile);
	fProcess.Signal(SIGUSR1);
	wait_for(
	    [&] {
		    // The row count alone could be reached with the last row cut short, hence the final
		    // line end as well.
		    const std::string text = read_file(fScreenFile);
		    rows = lines_of(text);
		    return rows.size() == fRows && !text.empty() && text.back() == '\n';
	    },
	    kGenerousTimeout, 2000);
	return rows;
}
