// SPDX-License-Identifier: GPL-2.0-or-later

#include "AddOnFixture.h"

#include <tests/harness/TextFile.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

const std::vector<uint8_t> kStartUpBytes = {0xFE, 0x44, 0xFE, 0x52, 0xFE, 0x4B, 0xFE, 0x54, 0xFE,
                                            0x42, 0x00, 0xFE, 0x58, 0xFE, 0x48, 0xFE, 0x76};

CLoadedAddOn::CLoadedAddOn()
{
	const std::string path = std::string(GLOWBAR_BIN_DIR) + "/vis_Glowbar.so";
	fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (fHandle == nullptr)
		throw std::runtime_error(dlerror());
	fNewPlugin = reinterpret_cast<new_plugin_func>(dlsym(fHandle, VIS_NEW_PLUGIN_SYMBOL));
	if (fNewPlugin == nullptr)
		throw std::runtime_error("no NewPlugin in " + path);
}

CLoadedAddOn::~CLoadedAddOn()
{
	dlclose(fHandle);
}

std::unique_ptr<VisualizationPlugin> CLoadedAddOn::NewPlugin(int32* interfaceVersion)
{
	int32 version = 0;
	return std::unique_ptr<VisualizationPlugin>(
	    fNewPlugin(interfaceVersion != nullptr ? interfaceVersion : &version));
}

CTestFrame::CTestFrame(int32 channels, uint8 fill)
    : bands(static_cast<size_t>(channels > 0 ? channels : 1) * kVisSpectrumBands, fill), info()
{
	info.channels = channels;
	info.bands = kVisSpectrumBands;
	info.spectrum = bands.data();
}

void write_settings(int width, int height, const char* device, bool title, int32 bitsPerSecond)
{
	CGlowbarSettings settings;
	settings.fDisplayWidth = static_cast<int8>(width);
	settings.fDisplayHeight = static_cast<int8>(height);
	settings.fSerialDevice = device;
	settings.fDisplaySongInfo = title;
	settings.fSerialSpeed = bitsPerSecond;
	if (settings.Write() != B_OK)
		throw std::runtime_error("cannot write the settings");
}

void expect_settings(const CGlowbarSettings& settings, int width, int height,
                     const std::string& device, bool title)
{
	EXPECT_EQ(settings.fDisplayWidth, width);
	EXPECT_EQ(settings.fDisplayHeight, height);
	EXPECT_EQ(std::string(settings.fSerialDevice.String()), device);
	EXPECT_EQ(settings.fDisplaySongInfo, title);
}

void expect_settings_file(int width, int height, const std::string& device, bool title)
{
	CGlowbarSettings settings;
	EXPECT_EQ(settings.Read(), B_OK);
	expect_settings(settings, width, height, device, title);
}

CStderrCapture::CStderrCapture()
{
	fflush(stderr);
	fSaved = dup(STDERR_FILENO);
	const int file = open((fFolder.Path() + "/stderr").c_str(), O_WRONLY | O_CREAT, 0600);
	dup2(file, STDERR_FILENO);
	close(file);
}

CStderrCapture::~CStderrCapture()
{
	Text();
}

std::string CStderrCapture::Text()
{
	if (!fDone) {
		fflush(stderr);
		dup2(fSaved, STDERR_FILENO);
		close(fSaved);
		fDone = true;
	}
	return read_file(fFolder.Path() + "/stderr");
}

std::string CStderrCapture::SoFar()
{
	fflush(stderr);
	return read_file(fFolder.Path() + "/stderr");
}

namespace {

bool bar_command_at(const std::vector<uint8_t>& bytes, size_t at, int column)
{
	return at + 4 <= bytes.size() && bytes[at] == 0xFE && bytes[at + 1] == 0x3D &&
	       bytes[at + 2] == column + 1;
}

} // namespace

std::optional<std::vector<uint8_t>> last_bar_frame(const std::vector<uint8_t>& bytes, int width)
{
	for (size_t start = bytes.size(); start-- > 0;) {
		bool whole = true;
		std::vector<uint8_t> lengths;
		for (int column = 0; column < width && whole; column++) {
			whole = bar_command_at(bytes, start + column * 4, column);
			if (whole)
				lengths.push_back(bytes[start + column * 4 + 3]);
		}
		if (whole)
			return lengths;
	}
	return std::nullopt;
}

std::vector<std::chrono::steady_clock::time_point> bar_frame_starts(const received_bytes& line)
{
	std::vector<std::chrono::steady_clock::time_point> starts;
	for (long at = find_bytes(line.bytes, {0xFE, 0x3D, 0x01}); at >= 0;
	     at = find_bytes(line.bytes, {0xFE, 0x3D, 0x01}, at + 3))
		starts.push_back(line.times[at]);
	return starts;
}

bool CAddOnTest::WaitForBars(int width, const std::vector<uint8_t>& lengths)
{
	return fPort.WaitFor(
	    [&](const std::vector<uint8_t>& bytes) { return last_bar_frame(bytes, width) == lengths; });
}
