// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Reading and writing a settings file, for every program's settings: the file is the user's to
// break, and a FIFO, a device or a huge file in its place must neither stall the program nor
// fill its memory, and a save cut short must not cost the settings saved before.

#include <SupportDefs.h>

class BMessage;

// The largest settings file read; the flattened message must lie within it.
constexpr size_t kMaxSettingsFileSize = 64 * 1024;

// The flattened message at the start of the file at `path`. Only a regular file is read, opened
// without blocking and no more than kMaxSettingsFileSize bytes of it; anything else in its place
// gives B_NOT_A_MESSAGE, as a file that holds no message does. The message keeps its old
// content on any failure.
status_t read_settings_file(const char* path, BMessage* message);

// Replaces the file at `path` with `message`, flattened, or leaves it as it was. The message goes
// to a new file in the same folder, reaches the disk, and is then renamed over the old file, whose
// permissions it takes: a crash or a full disk half-way never leaves a cut file. A symbolic link
// stays, and the file it leads to is replaced. Anything but a regular file in the way is left
// alone, never opened: B_IS_A_DIRECTORY for a folder, B_NOT_ALLOWED for a FIFO, a device or a
// socket.
status_t write_settings_file(const char* path, const BMessage& message);
