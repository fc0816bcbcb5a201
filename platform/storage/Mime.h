// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The MIME part of the storage kit.

#include <MimeType.h>
