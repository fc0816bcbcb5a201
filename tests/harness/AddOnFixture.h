// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The built add-on, loaded the way the player loads it, and the helpers its tests share: a
// spectrum frame, the settings file, stderr capture, and the bar commands found on the line.

#include <module/ModuleSpeeds.h>
#include <settings/GlowbarSettings.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPort.h>

#include <player/sdk/VisualizationPlugin.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CLoadedAddOn
{
public:
	CLoadedAddOn();
	~CLoadedAddOn();
	CLoadedAddOn(const CLoadedAddOn&) = delete;
	CLoadedAddOn& operator=(const CLoadedAddOn&) = delete;

	// A new plug-in object, deleted through its virtual destructor like the player does.
	std::unique_ptr<VisualizationPlugin> NewPlugin(int32* interfaceVersion = nullptr);

private:
	void* fHandle;
	new_plugin_func fNewPlugin;
};

// One spectrum frame with every band of every channel at `fill`.
struct CTestFrame
{
	CTestFrame(int32 channels, uint8 fill);
	uint8& Band(int32 channel, int32 band) { return bands[channel * kVisSpectrumBands + band]; }

	std::vector<uint8> bands;
	VisAudioInfoStruct info;
};

// Writes the add-on's settings file as the add-on would.
void write_settings(int width, int height, const char* device, bool title,
                    int32 bitsPerSecond = kDefaultModuleSpeed);
// Expects these four values in the settings, or in the settings file as it reads back.
void expect_settings(const CGlowbarSettings& settings, int width, int height,
                     const std::string& device, bool title);
void expect_settings_file(int width, int height, const std::string& device, bool title);

// Sends what is written to standard error into a file until Text() or destruction.
class CStderrCapture
{
public:
	CStderrCapture();
	~CStderrCapture();
	std::string Text();  // ends the capture
	std::string SoFar(); // what came so far; the capture goes on

private:
	CTemporaryFolder fFolder;
	int fSaved;
	bool fDone = false;
};

// The bar lengths of the last complete frame of `width` bar commands in `bytes`.
std::optional<std::vector<uint8_t>> last_bar_frame(const std::vector<uint8_t>& bytes, int width);

// Arrival times of the first command of each bar frame (the bar of column 0).
std::vector<std::chrono::steady_clock::time_point> bar_frame_starts(const received_bytes& line);

// Every add-on test: temporary XDG folders, an LCD on a pseudo-terminal published as
// "serial1", and the add-on loaded.
class CAddOnTest : public testing::Test
{
protected:
	// Waits until the last complete bar frame on the line has these lengths.
	bool WaitForBars(int width, const std::vector<uint8_t>& lengths);

	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
	CTestPort fPort{"serial1"};
	CLoadedAddOn fAddOn;
};

// The start-up sequence the add-on sends when it opens the LCD.
extern const std::vector<uint8_t> kStartUpBytes;
