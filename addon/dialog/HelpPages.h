// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Finding the program's folder and opening help pages and URLs in the preferred browser.

#include <Path.h>
#include <String.h>

// The folder of the loaded image named exactly "Runboard" when there is one, else the
// folder of the application's executable; a never-set BPath when neither can be found.
BPath get_app_dir();

// Opens the page with that path below the "doc" folder of get_app_dir(), or, when that has no
// such page, the installed one in the data folder that belongs to that program folder.
void show_help(const char* help);

// Hands the URL to the preferred "text/html" application; tells the user when that fails.
void open_url(const char* url);

// The signature of the preferred "text/html" application; empty when there is none.
BString get_preferred_browser();
