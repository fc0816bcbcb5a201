// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The installed programs as a user runs them: from their bin folder, with nothing from the
// build tree (no LD_LIBRARY_PATH), in folders of a test's own.

#include <tests/harness/TemporaryFolder.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct program_run
{
	int exit = -1; // -1: did not end in time
	std::string output;
	std::string errors;
};

// Runs a program (a path, or a name looked up on PATH) to its end, standard input empty.
program_run run_program(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment = {});

// A user's folders under a temporary root, for the installed programs to run with; they are this
// process's XDG folders too while it lasts.
class CInstalledPrograms
{
public:
	CInstalledPrograms(std::filesystem::path bin, std::filesystem::path libraryFolder);

	std::filesystem::path Program(const std::string& name) const { return fBin / name; }
	std::filesystem::path LibraryFolder() const { return fLibraryFolder; }
	std::filesystem::path Runtime() const { return fRoot.RuntimeDir(); }
	program_run Run(const std::string& program, const std::vector<std::string>& arguments) const;

	// Checks, with test expectations, what every installed tree must do: its programs and the
	// add-on load their libraries from the tree, each program prints the project's version,
	// and the player plays the demo for two seconds on an emulated LCD with the installed add-on.
	void ExpectWorkingPrograms() const;

private:
	void ExpectLibrariesFromTheTree() const;
	void ExpectVersions() const;
	void ExpectDemoOnAnEmulatedLcd() const;

	std::filesystem::path fBin;
	std::filesystem::path fLibraryFolder;
	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
	std::map<std::string, std::string> fEnvironment;
};
