// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <optional>
#include <string_view>

// The families of Matrix Orbital character modules, as drivers tell them apart (LCDd's MtxOrb
// Type=lcd|lkd|vfd|vkd): LCD or VFD glass, with or without a keypad. They share the command
// set but for a few commands: keypad modules have several general purpose outputs, so FE 56
// and FE 57 take the output's number, and the keypad commands; VFD modules set their
// brightness with FE 59 (0-3) as well as FE 99.
enum class ModuleModel
{
	Lcd,
	Lkd,
	Vfd,
	Vkd
};

// Glowbar's add-on sends no command whose length depends on the family; LCD, the plain module
// without keypad, is what LCDd assumes too.
constexpr ModuleModel kDefaultModuleModel = ModuleModel::Lcd;

inline bool has_keypad(ModuleModel model)
{
	return model == ModuleModel::Lkd || model == ModuleModel::Vkd;
}

inline bool is_vfd(ModuleModel model)
{
	return model == ModuleModel::Vfd || model == ModuleModel::Vkd;
}

// "lcd", "lkd", "vfd" or "vkd"; nothing for any other name.
inline std::optional<ModuleModel> module_model_named(std::string_view name)
{
	if (name == "lcd")
		return ModuleModel::Lcd;
	if (name == "lkd")
		return ModuleModel::Lkd;
	if (name == "vfd")
		return ModuleModel::Vfd;
	if (name == "vkd")
		return ModuleModel::Vkd;
	return std::nullopt;
}
