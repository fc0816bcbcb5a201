#pragma once

// The MIME part of the storage kit.

#include <MimeType.h>
