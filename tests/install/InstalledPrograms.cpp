// SPDX-License-Identifier: GPL-2.0-or-later

#include "InstalledPrograms.h"

#include <tests/harness/PlayerProcess.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/TextFile.h>

#include <gtest/gtest.h>

#include <version/GlowbarVersion.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr bigtime_t kProgramTimeout = 60000000;

const char* const kPrograms[] = {"glowbar-player", "glowbar-settings", "mtxorb-emu"};

} // namespace

program_run run_program(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment)
{
	std::vector<std::string> all = arguments;
	// execve does not search PATH; env does.
	if (all[0].find('/') == std::string::npos)
		all.insert(all.begin(), "/usr/bin/env");
	CPlayerProcess process({all, environment, false});
	program_run run;
	run.exit = process.Wait(kProgramTimeout).value_or(-1);
	run.output = process.Output();
	run.errors = process.Errors();
	return run;
}

CInstalledPrograms::CInstalledPrograms(fs::path bin, fs::path libraryFolder)
    : fBin(std::move(bin)), fLibraryFolder(std::move(libraryFolder))
{
	fEnvironment = headless_environment(fRoot);
	fEnvironment["LD_LIBRARY_PATH"] = "";
	fEnvironment["SDL_AUDIODRIVER"] = "dummy";
}

program_run CInstalledPrograms::Run(const std::string& program,
                                    const std::vector<std::string>& arguments) const
{
	std::vector<std::string> all = {Program(program)};
	all.insert(all.end(), arguments.begin(), arguments.end());
	return run_program(all, fEnvironment);
}

void CInstalledPrograms::ExpectWorkingPrograms() const
{
	ExpectLibrariesFromTheTree();
	ExpectVersions();
	ExpectDemoOnAnEmulatedLcd();
}

void CInstalledPrograms::ExpectVersions() const
{
	for (const char* program : kPrograms) {
		const program_run run = Run(program, {"--version"});
		EXPECT_EQ(run.exit, 0) << program << ": " << run.errors;
		EXPECT_EQ(run.output, std::string(program) + " " GLOWBAR_VERSION "\n") << program;
	}
}

void CInstalledPrograms::ExpectLibrariesFromTheTree() const
{
	std::vector<fs::path> objects;
	for (const char* program : kPrograms)
		objects.push_back(Program(program));
	objects.push_back(fLibraryFolder / "vis_Glowbar.so");
	for (const fs::path& object : objects) {
		// Relative to the object itself, so the tree works wherever it lies.
		const program_run dynamic = run_program({"readelf", "--dynamic", object});
		ASSERT_EQ(dynamic.exit, 0) << object << ": " << dynamic.errors;
		EXPECT_NE(dynamic.output.find("Library runpath: [$ORIGIN"), std::string::npos)
		    << object << "\n"
		    << dynamic.output;
		EXPECT_EQ(dynamic.output.find(GLOWBAR_BUILD_DIR), std::string::npos) << object;

		const program_run libraries = run_program({"ldd", object}, {{"LD_LIBRARY_PATH", ""}});
		EXPECT_EQ(libraries.exit, 0) << object << ": " << libraries.errors;
		EXPECT_EQ(libraries.output.find("not found"), std::string::npos) << object << "\n"
		                                                                 << libraries.output;
		const std::string platform = "libglowbar-platform.so => ";
		const size_t found = libraries.output.find(platform);
		ASSERT_NE(found, std::string::npos) << object << "\n" << libraries.output;
		const std::string resolved = libraries.output.substr(
		    found + platform.size(),
		    libraries.output.find(' ', found + platform.size()) - found - platform.size());
		EXPECT_TRUE(fs::equivalent(resolved, fLibraryFolder / "libglowbar-platform.so"))
		    << object << " loads " << resolved;
	}
}

void CInstalledPrograms::ExpectDemoOnAnEmulatedLcd() const
{
	const fs::path screen = fRoot / "screen.txt";
	const program_run run = Run("glowbar-player", {"--emulate-lcd=20x2", "--duration", "2",
	                                               "--mute", "--verbose", "--screen-out", screen});
	ASSERT_EQ(run.exit, 0) << run.errors;
	EXPECT_NE(run.errors.find("loaded add-on 'Glowbar' from " +
	                          (fLibraryFolder / "vis_Glowbar.so").string()),
	          std::string::npos)
	    << run.errors;
	const std::string text = read_file(screen);
	// The demo's music reaches most of the 20 columns within two seconds.
	EXPECT_GE(lit_columns(bar_heights(lines_of(text))), 10) << text;
}
