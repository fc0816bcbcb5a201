// SPDX-License-Identifier: GPL-2.0-or-later

#include "VisualizationAddOn.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

std::unique_ptr<CVisualizationAddOn> CVisualizationAddOn::Load(const std::string& path,
                                                               std::string& error)
{
	void* image = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (image == nullptr) {
		const char* reason = dlerror();
		error = reason != nullptr ? reason : "it cannot be loaded";
		// The loader starts its text with the path, which the caller shows already.
		if (error.rfind(path + ": ", 0) == 0)
			error.erase(0, path.size() + 2);
		return nullptr;
	}
	auto newPlugin = reinterpret_cast<new_plugin_func>(dlsym(image, VIS_NEW_PLUGIN_SYMBOL));
	if (newPlugin == nullptr) {
		error = "it has no " VIS_NEW_PLUGIN_SYMBOL " function";
		dlclose(image);
		return nullptr;
	}
	int32 version = 0;
	VisualizationPlugin* plugin = newPlugin(&version);
	if (plugin == nullptr) {
		error = VIS_NEW_PLUGIN_SYMBOL " made no plug-in";
		dlclose(image);
		return nullptr;
	}
	return std::unique_ptr<CVisualizationAddOn>(new CVisualizationAddOn(image, plugin, path));
}

CVisualizationAddOn::CVisualizationAddOn(void* image, VisualizationPlugin* plugin, std::string path)
    : fImage(image), fPlugin(plugin), fPath(std::move(path))
{
}

CVisualizationAddOn::~CVisualizationAddOn()
{
	Cleanup();
	delete fPlugin;
	dlclose(fImage);
}

bool CVisualizationAddOn::Init()
{
	fInitialised = true;
	return fPlugin->Init();
}

void CVisualizationAddOn::Cleanup()
{
	if (!fInitialised)
		return;
	fPlugin->Cleanup();
	fInitialised = false;
}

std::string default_addon_path()
{
	const char* const addOn = "vis_Glowbar.so";
	char executable[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
	if (length <= 0)
		return addOn;
	std::string folder(executable, size_t(length));
	folder.erase(folder.find_last_of('/') + 1);
	// The build tree keeps the add-on beside the player; an installed player has it in its
	// library folder.
	const std::string beside = folder + addOn;
	if (access(beside.c_str(), F_OK) == 0)
		return beside;
	// The executable's folder is free of links, so ".." may be folded away as text.
	return std::filesystem::path(folder + GLOWBAR_INSTALLED_ADDON_FOLDER "/" + addOn)
	    .lexically_normal();
}
