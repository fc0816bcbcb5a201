// SPDX-License-Identifier: GPL-2.0-or-later
// The Debian package as ./glowbar package makes it: its name, its fields, what lintian says of
// it, and its programs run from the tree dpkg-deb unpacks it into.

#include <tests/install/InstalledPrograms.h>

#include <addon/dialog/HelpPages.h>
#include <tests/harness/TestBrowser.h>

#include <Application.h>
#include <mtxorb/ModuleEmulator.h>
#include <version/GlowbarVersion.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kPackageFolder = GLOWBAR_PACKAGE_DIR;
const fs::path kRoot = kPackageFolder / "root";
const fs::path kLibraryFolder = kRoot / "usr" / GLOWBAR_INSTALL_LIBDIR;

fs::path package_file()
{
	for (const auto& entry : fs::directory_iterator(kPackageFolder))
		if (entry.path().extension() == ".deb")
			return entry.path();
	return {};
}

std::string field(const std::string& name)
{
	std::string value = run_program({"dpkg-deb", "--field", package_file(), name}).output;
	if (!value.empty() && value.back() == '\n')
		value.pop_back();
	return value;
}

} // namespace

TEST(PackageTest, IsNamedForTheVersionAndArchitectureAndDependsOnWhatItLinks)
{
	std::string architecture = run_program({"dpkg", "--print-architecture"}).output;
	architecture.erase(architecture.find_last_not_of('\n') + 1);
	EXPECT_EQ(package_file().filename(), "glowbar_" GLOWBAR_VERSION "_" + architecture + ".deb");

	EXPECT_EQ(field("Package"), "glowbar");
	EXPECT_EQ(field("Version"), GLOWBAR_VERSION);
	EXPECT_EQ(field("Architecture"), architecture);
	EXPECT_EQ(field("Section"), "sound");
	const std::string depends = field("Depends");
	for (const char* package : {"libsdl2-2.0-0", "libsndfile1", "libcairo2", "libfftw3-single3",
	                            "libpulse0", "libglib2.0-0", "fonts-dejavu-core"})
		EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
	// Its own libraries are in the package, not something to depend on.
	EXPECT_EQ(depends.find("glowbar"), std::string::npos) << depends;
	const std::string description = field("Description");
	EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 3) << description;
}

#ifndef GLOWBAR_SANITIZED
// The package users get comes from a plain build; a sanitizer's runtime is no part of it.
TEST(PackageTest, LintianFindsNoErrorAndNoWarning)
{
	const program_run lintian =
	    run_program({"lintian", "--fail-on", "error,warning", package_file()});
	EXPECT_EQ(lintian.exit, 0) << lintian.output << lintian.errors;
	EXPECT_EQ(lintian.output.find("E: "), std::string::npos) << lintian.output;
	EXPECT_EQ(lintian.output.find("W: "), std::string::npos) << lintian.output;
}
#endif

TEST(PackageTest, CarriesItsCopyrightAndChangelogWhereDebianLooksForThem)
{
	const fs::path doc = kRoot / "usr/share/doc/glowbar";
	std::ifstream copyright(doc / "copyright");
	std::string format;
	std::getline(copyright, format);
	EXPECT_EQ(format, "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
	const std::string rest(std::istreambuf_iterator<char>(copyright), {});
	EXPECT_NE(rest.find("\nFiles: *\nCopyright: 2026 the Glowbar developers\nLicense: GPL-2+\n"),
	          std::string::npos)
	    << rest;
	EXPECT_NE(rest.find("/usr/share/common-licenses/GPL-2"), std::string::npos) << rest;
	const std::string changelog = run_program({"gzip", "-dc", doc / "changelog.gz"}).output;
	EXPECT_EQ(changelog.rfind("glowbar (" GLOWBAR_VERSION ") ", 0), 0u) << changelog;
}

TEST(PackageTest, ProgramsRunFromTheUnpackedPackage)
{
	CInstalledPrograms(kRoot / "usr/bin", kLibraryFolder).ExpectWorkingPrograms();
}

TEST(PackageTest, SettingsToolListsThePortsOfTheUsersPortsFolder)
{
	// The module publishes its port in the programs' runtime folder, this process's own now.
	const CInstalledPrograms programs(kRoot / "usr/bin", kLibraryFolder);
	CModuleEmulator module(20, 2);
	ASSERT_EQ(module.InitCheck(), B_OK);
	ASSERT_EQ(module.Publish("lcd-on-test"), B_OK);

	const program_run listed = programs.Run("glowbar-settings", {"--list-ports"});
	EXPECT_EQ(listed.exit, 0) << listed.errors;
	EXPECT_NE(listed.output.find("lcd-on-test"), std::string::npos) << listed.output;
}

// The add-on's help lookup, run from the unpacked player's folder as the program's folder
// (an image named "Runboard" there makes it so): the pages the package ships are found.
TEST(PackageTest, HelpPagesAreFoundFromTheUnpackedProgramsFolder)
{
	CTestBrowser browser;
	BApplication application("application/x-vnd.Glowbar-PackageTest");
	const fs::path bin = kRoot / "usr/bin";
	fs::copy_file(RUNBOARD_IMAGE_PATH, bin / "Runboard", fs::copy_options::overwrite_existing);
	void* launcher = dlopen((bin / "Runboard").c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(launcher, nullptr) << dlerror();
	fs::remove(bin / "Runboard");
	ASSERT_EQ(fs::path(get_app_dir().Path()), bin);

	browser.Register();
	show_help("index.html");
	const fs::path page = kRoot / "usr/share/glowbar/doc/index.html";
	EXPECT_EQ(browser.Arguments(), "[" + page.string() + "]\nend\n");
	EXPECT_NE(read_file(page).find("<title>"), std::string::npos);
	dlclose(launcher);
}
