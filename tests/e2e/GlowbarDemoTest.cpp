// SPDX-License-Identifier: GPL-2.0-or-later
// `./glowbar demo`, the README's first command, in a terminal without a sound device.

#include <tests/harness/PlayerProcess.h>

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

TEST(GlowbarDemoTest, StartsAndStopsInATerminalWithoutASoundDevice)
{
	CTemporaryFolder root{kXdgConfig | kXdgRuntime};
	ASSERT_FALSE(root.Path().empty());
	// Every cmake command the script runs is noted on its way to the real cmake.
	const std::string shims = root / "shims";
	const std::string calls = root / "cmake-calls";
	ASSERT_EQ(mkdir(shims.c_str(), 0700), 0);
	std::ofstream(shims + "/cmake") << "#!/bin/sh\n"
	                                   "echo \"$*\" >>'"
	                                << calls << "'\nexec " << CMAKE_PROGRAM << " \"$@\"\n";
	ASSERT_EQ(chmod((shims + "/cmake").c_str(), 0700), 0);
	std::map<std::string, std::string> environment = headless_environment(root);
	environment["PATH"] = shims + ":" + getenv("PATH");
	// No --mute: without a device the player must fall back to its silent clock by itself.
	CPlayerProcess demo(
	    {{"/bin/bash", GLOWBAR_SCRIPT, "demo", "--duration", "2"}, environment, true});
	// The script checks the packages and the build first, which takes a while.
	ASSERT_EQ(demo.Wait(300000000), 0) << demo.Output();
	const std::string output = demo.Output();
	// It says what it builds, and the build shows its progress (Ninja's "[n/m]" steps, or that
	// nothing was left to do).
	EXPECT_NE(output.find("glowbar: building the player, the add-on and glowbar-settings"),
	          std::string::npos);
	// The README's next command is glowbar-settings', so the demo builds it too.
	const std::string built = read_file(calls);
	EXPECT_NE(built.find("--build --preset default --target glowbar-player vis_Glowbar "
	                     "glowbar-settings"),
	          std::string::npos)
	    << built;
	EXPECT_TRUE(output.find("ninja: no work to do") != std::string::npos ||
	            output.find("[1/") != std::string::npos)
	    << output;
	EXPECT_NE(output.find("Glowbar demo"), std::string::npos);
	// The LCD's dots are drawn as braille characters (U+2800 onwards).
	EXPECT_NE(output.find("\xE2\xA3"), std::string::npos);
	EXPECT_NE(output.find("0:01 / 1:00"), std::string::npos);

	CPlayerProcess settings(
	    {{std::string(GLOWBAR_SOURCE_DIR) + "/build/default/bin/glowbar-settings", "--size", "40x4",
	      "--title", "on"},
	     environment});
	EXPECT_EQ(settings.Wait(30000000), 0) << settings.Errors();
}
