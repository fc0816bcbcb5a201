// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds the built add-on spectrum frames the way a careless player could hand them over: any
// channel count, negative, zero or large, with a buffer of exactly the size that count asks for
// (none when it asks for nothing), so that reading a byte beyond it is caught.
//
// Input: one byte picks the display width, four bytes (little-endian) give the channel count,
// the rest fills the spectrum, repeated when the count asks for more bytes than the input has.

#include <settings/GlowbarSettings.h>

#include <player/sdk/VisualizationPlugin.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The widths a settings file can give the add-on: 1 to 76 columns.
constexpr std::array<int8, 5> kWidths = {1, 19, 20, 40, 76};

// Larger counts would need frame buffers of more than 78 kB, too slow to fill and read for
// every input; they are folded into this range.
constexpr int64_t kMaxChannels = 1 << 10;

class CRenderTargets
{
public:
	CRenderTargets()
	{
		std::string folder = (std::filesystem::temp_directory_path() / "glowbar-fuzz-XXXXXX");
		if (mkdtemp(folder.data()) == nullptr)
			abort();
		fFolder = folder;
		setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
		setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
		setenv("GLOWBAR_DISPLAY", "none", 1);

		fHandle = dlopen(GLOWBAR_BIN_DIR "/vis_Glowbar.so", RTLD_NOW | RTLD_LOCAL);
		if (fHandle == nullptr) {
			std::fprintf(stderr, "%s\n", dlerror());
			abort();
		}
		auto newPlugin = reinterpret_cast<new_plugin_func>(dlsym(fHandle, VIS_NEW_PLUGIN_SYMBOL));
		if (newPlugin == nullptr)
			abort();

		// A device that cannot exist: the add-on keeps a display that drops what it is sent, so
		// nothing real is ever opened. Its one alert per plug-in goes to standard error, as it
		// does in a player without a screen.
		const std::string device = folder + "/no-such-port";
		for (int8 width : kWidths) {
			CGlowbarSettings settings;
			settings.fDisplayWidth = width;
			settings.fDisplayHeight = 2;
			settings.fSerialDevice = device.c_str();
			settings.fDisplaySongInfo = false;
			if (settings.Write() != B_OK)
				abort();
			int32 version = 0;
			fPlugins.emplace_back(newPlugin(&version));
			// Cleanup stops the add-on's threads but keeps its display and levels, so Render
			// goes on taking frames, and every input runs alone in the process.
			fPlugins.back()->Init();
			fPlugins.back()->Cleanup();
		}
	}

	~CRenderTargets()
	{
		fPlugins.clear();
		dlclose(fHandle);
		std::error_code ignored;
		std::filesystem::remove_all(fFolder, ignored);
	}

	VisualizationPlugin& Plugin(uint8 choice) { return *fPlugins[choice % fPlugins.size()]; }

private:
	std::string fFolder;
	void* fHandle = nullptr;
	std::vector<std::unique_ptr<VisualizationPlugin>> fPlugins;
};

int32 folded_channel_count(uint32 raw)
{
	int64_t count = static_cast<int32>(raw);
	if (count > kMaxChannels)
		count = count % kMaxChannels;
	return static_cast<int32>(count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CRenderTargets targets;
	if (size < 5)
		return 0;
	uint32 raw;
	std::memcpy(&raw, data + 1, sizeof(raw));
	const int32 channels = folded_channel_count(raw);
	const uint8_t* fill = data + 5;
	const size_t fillSize = size - 5;

	std::vector<uint8> spectrum(channels > 0 ? size_t(channels) * kVisSpectrumBands : 0);
	if (fillSize > 0 && !spectrum.empty()) {
		size_t filled = std::min(fillSize, spectrum.size());
		std::memcpy(spectrum.data(), fill, filled);
		// Doubling the filled part keeps a one-byte fill of a large buffer fast.
		while (filled < spectrum.size()) {
			const size_t more = std::min(filled, spectrum.size() - filled);
			std::memcpy(spectrum.data() + filled, spectrum.data(), more);
			filled += more;
		}
	}

	VisAudioInfoStruct frame = {};
	frame.channels = channels;
	frame.bands = kVisSpectrumBands;
	// An empty vector has no storage: a count that asks for nothing gets a null spectrum.
	frame.spectrum = spectrum.empty() ? nullptr : spectrum.data();
	VisualizationPlugin& plugin = targets.Plugin(data[0]);
	// Twice, so the fall from the levels this frame left is exercised too.
	plugin.Render(&frame);
	plugin.Render(&frame);
	return 0;
}
