// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Basic types of the platform layer, sized as the add-on expects them.

#include <Errors.h>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;

typedef int32 thread_id;
typedef int32 sem_id;
typedef int32 team_id;
typedef int32 image_id;
typedef int32 port_id;

#ifndef B_INFINITE_TIMEOUT
#define B_INFINITE_TIMEOUT (INT64_MAX)
#endif

#define B_OS_NAME_LENGTH 32
