// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleTypes.h"

namespace {

struct module_type
{
	uint8 type;
	const char* name;
};

// The type values the modules' manuals list. The VFD manuals label 0x01-0x07 as VFD models;
// the LCD manuals give those values to the LCD models of the same sizes, and the VFD models
// have their own values (0x0B-0x0D), so the LCD names are taken.
constexpr module_type kModuleTypes[] = {
    {0x01, "LCD0821"},     {0x03, "LCD2021"},  {0x05, "LCD2041"},  {0x06, "LCD4021"},
    {0x07, "LCD4041"},     {0x08, "LK202-25"}, {0x09, "LK204-25"}, {0x0A, "LK404-55"},
    {0x0B, "VFD2021"},     {0x0C, "VFD2041"},  {0x0D, "VFD4021"},  {0x0E, "VK204-25PC"},
    {0x0F, "VK204-25"},    {0x10, "GLC12232"}, {0x13, "GLC24064"}, {0x15, "GLK24064-25"},
    {0x22, "GLK12232-25"}, {0x31, "LK404-AT"}, {0x33, "LK402-12"}, {0x34, "LK162-12"},
    {0x35, "LK204-25PC"},
};

} // namespace

const char* module_type_name(uint8 type)
{
	for (const module_type& entry : kModuleTypes) {
		if (entry.type == type)
			return entry.name;
	}
	return NULL;
}

std::optional<ModuleManual> module_type_manual(uint8 type)
{
	switch (type) {
	case 0x10: // GLC12232
	case 0x13: // GLC24064
	case 0x15: // GLK24064-25
	case 0x22: // GLK12232-25
		return ModuleManual::Legacy;
	default:
		return std::nullopt;
	}
}
