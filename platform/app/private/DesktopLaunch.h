// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Starting an application that the desktop's application database knows by its id.

#include <SupportDefs.h>

namespace BPrivate {

// Starts the desktop application with that id (".desktop" may be left off), handing it uri
// (may be NULL) as the one document to open. The desktop entry's command line is split into
// arguments by the database, never given to a shell, so a URI with spaces or quotes arrives
// as one argument. B_LAUNCH_FAILED_APP_NOT_FOUND, or B_LAUNCH_FAILED when it cannot start.
status_t launch_desktop_application(const char* id, const char* uri, team_id* team);

} // namespace BPrivate
