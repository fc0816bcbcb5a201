// `./glowbar demo`, the README's first command, in a terminal without a sound device.

#include <tests/harness/PlayerProcess.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

TEST(GlowbarDemoTest, StartsAndStopsInATerminalWithoutASoundDevice)
{
	CTemporaryFolder root{kXdgConfig | kXdgRuntime};
	ASSERT_FALSE(root.Path().empty());
	// No --mute: without a device the player must fall back to its silent clock by itself.
	CPlayerProcess demo({{"/bin/bash", GLOWBAR_SCRIPT, "demo", "--duration", "2"},
	                     headless_environment(root),
	                     true});
	// The script checks the packages and the build first, which takes a while.
	ASSERT_EQ(demo.Wait(300000000), 0) << demo.Output();
	const std::string output = demo.Output();
	// It says what it builds, and the build shows its progress (Ninja's "[n/m]" steps, or that
	// nothing was left to do).
	EXPECT_NE(output.find("glowbar: building the player and the add-on"), std::string::npos);
	EXPECT_TRUE(output.find("ninja: no work to do") != std::string::npos ||
	            output.find("[1/") != std::string::npos)
	    << output;
	EXPECT_NE(output.find("Glowbar demo"), std::string::npos);
	// The LCD's dots are drawn as braille characters (U+2800 onwards).
	EXPECT_NE(output.find("\xE2\xA3"), std::string::npos);
	EXPECT_NE(output.find("0:01 / 1:00"), std::string::npos);
}
