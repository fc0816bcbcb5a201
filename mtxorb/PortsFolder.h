#pragma once

#include <SupportDefs.h>

#include <string>

// The user's folder of published serial ports: $XDG_RUNTIME_DIR/glowbar/ports, or without a
// runtime folder /tmp/glowbar-UID/ports. Created (0700) when missing; the /tmp folder is used
// only when it is a real folder owned by the user and closed to others.
status_t user_ports_folder(std::string& folder);
