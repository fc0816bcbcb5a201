#pragma once

// Reading a settings file, for every program's settings: the file is the user's to break, and a
// FIFO, a device or a huge file in its place must neither stall the program nor fill its memory.

#include <SupportDefs.h>

class BMessage;

// The largest settings file read; the flattened message must lie within it.
constexpr size_t kMaxSettingsFileSize = 64 * 1024;

// The flattened message at the start of the file at `path`. Only a regular file is read, opened
// without blocking and no more than kMaxSettingsFileSize bytes of it; anything else in its place
// gives B_NOT_A_MESSAGE, as a file that holds no message does. The message keeps its old
// content on any failure.
status_t read_settings_file(const char* path, BMessage* message);
