// SPDX-License-Identifier: GPL-2.0-or-later

#include <player/engine/VisualizationAddOn.h>

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class VisualizationAddOnTest : public testing::Test
{
protected:
	std::string Calls() const { return read_file(fTemporary / "calls"); }

	CTemporaryFolder fTemporary;
	CScopedEnvironment fCallLog{"GLOWBAR_RECORDER_LOG", fTemporary / "calls"};
};

} // namespace

TEST_F(VisualizationAddOnTest, DrivesThePlugInInTheSupportedOrder)
{
	std::string error;
	auto addOn = CVisualizationAddOn::Load(RECORDER_ADDON, error);
	ASSERT_NE(addOn, nullptr) << error;
	EXPECT_STREQ(addOn->Name(), "Recorder");
	EXPECT_TRUE(addOn->Init());
	uint8 spectrum[2 * kVisSpectrumBands] = {};
	spectrum[5] = 200;
	spectrum[kVisSpectrumBands + 70] = 99;
	EXPECT_TRUE(addOn->Render({1000, 0, 2, kVisSpectrumBands, spectrum}));
	EXPECT_TRUE(addOn->HasPrefs());
	EXPECT_TRUE(addOn->ShowPrefs());
	addOn.reset();
	// The destructor cleans up a plug-in still running before it deletes it.
	EXPECT_EQ(Calls(), "new\ninit\nrender 2 1000 5 70\nprefs\ncleanup\ndelete\n");
}

TEST_F(VisualizationAddOnTest, CleanupRunsOnceAndNotWithoutInit)
{
	std::string error;
	auto addOn = CVisualizationAddOn::Load(RECORDER_ADDON, error);
	ASSERT_NE(addOn, nullptr) << error;
	addOn->Cleanup();
	addOn->Init();
	addOn->Cleanup();
	addOn.reset();
	EXPECT_EQ(Calls(), "new\ninit\ncleanup\ndelete\n");
}

TEST_F(VisualizationAddOnTest, SaysWhyAnAddOnCannotBeLoaded)
{
	std::string error;
	EXPECT_EQ(CVisualizationAddOn::Load(fTemporary.Path() + "/missing.so", error), nullptr);
	EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

	EXPECT_EQ(CVisualizationAddOn::Load(NO_ENTRY_ADDON, error), nullptr);
	EXPECT_EQ(error, "it has no NewPlugin function");

	std::ofstream(fTemporary.Path() + "/text.so") << "not a shared object";
	EXPECT_EQ(CVisualizationAddOn::Load(fTemporary.Path() + "/text.so", error), nullptr);
	EXPECT_FALSE(error.empty());
	EXPECT_EQ(Calls(), "");
}
