// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What glowbar-settings says of an LCDd.

#include <addon/display/LcddConnection.h>

#include <string>

// How long the settings tool waits for an LCDd to answer.
constexpr bigtime_t kLcddAnswerTimeout = 2000000;

// "LCDd 0.5.9 (protocol 0.3), 20x4 characters, cells 5x8"
std::string lcdd_report(const lcdd_server& server);
