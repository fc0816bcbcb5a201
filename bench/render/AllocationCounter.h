// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Counts heap allocations per thread, the add-on's included: this program replaces malloc and
// the global operator new, which the dynamic linker binds for every library it loads.

#include <cstdint>

// Allocations the calling thread has made so far.
uint64_t allocations_on_this_thread();
