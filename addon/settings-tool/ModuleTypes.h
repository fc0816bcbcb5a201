// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <module/ModuleSpeeds.h>

#include <SupportDefs.h>

#include <optional>

// The model name of a Matrix Orbital module type, as the module answers the read-type query
// (FE 37); NULL for a type the manuals do not list.
const char* module_type_name(uint8 type);

// The manual whose FE 39 speed table a module type follows, where all its manuals give the same
// table: the graphic modules' (GLC, GLK) follow the legacy one. Nothing for a type whose
// manuals differ (the LK204-25 has manuals of both generations) or that the manuals we know do
// not settle: the module's firmware version does not tell them apart either.
std::optional<ModuleManual> module_type_manual(uint8 type);
