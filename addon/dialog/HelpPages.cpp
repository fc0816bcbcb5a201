// SPDX-License-Identifier: GPL-2.0-or-later

#include "HelpPages.h"

#include <Alert.h>
#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <Mime.h>
#include <OS.h>
#include <Roster.h>

#include <glib.h>

#include <cstring>

namespace {

// The launcher some installations load the program from; its folder holds "doc".
const char* const kLauncherImage = "Runboard";

// Where the help pages are installed, relative to the program's folder.
const char* const kInstalledHelpFolder = GLOWBAR_INSTALLED_HELP_FOLDER;

// The message the browser takes a URL in.
constexpr uint32 kOpenUrl = 'NPOP';

} // namespace

BPath get_app_dir()
{
	BPath folder;
	app_info info;
	// Without an application there is neither a team to walk nor an executable to fall back on.
	if (be_app == NULL || be_app->GetAppInfo(&info) != B_OK)
		return folder;

	int32 cookie = 0;
	image_info image;
	while (get_next_image_info(info.team, &cookie, &image) == B_OK) {
		BPath path(image.name);
		const char* leaf = path.Leaf();
		if (leaf != NULL && strcmp(leaf, kLauncherImage) == 0) {
			path.GetParent(&folder);
			return folder;
		}
	}

	BEntry entry(&info.ref);
	BPath executable(&entry);
	if (executable.InitCheck() == B_OK)
		executable.GetParent(&folder);
	return folder;
}

void show_help(const char* help)
{
	const BPath folder = get_app_dir();
	BPath path = folder;
	path.Append("doc");
	path.Append(help);
	// An installed program keeps its pages in the data folder instead; the "doc" folder beside
	// it still wins when it holds the page.
	if (path.InitCheck() == B_OK && !BEntry(path.Path()).Exists()) {
		BPath installed(folder.Path(), kInstalledHelpFolder, true);
		installed.Append(help);
		if (installed.InitCheck() == B_OK && BEntry(installed.Path()).Exists())
			path = installed;
	}

	// Percent-encoded: a '#', '?' or "%41" in the program's folder is part of the file's name,
	// not a fragment, a query or an escape.
	BString url("file://");
	if (path.Path() != NULL) {
		if (gchar* encoded = g_filename_to_uri(path.Path(), NULL, NULL)) {
			url = encoded;
			g_free(encoded);
		}
	}
	open_url(url.String());
}

void open_url(const char* url)
{
	const BString browser = get_preferred_browser();
	BMessage message(kOpenUrl);
	message.AddString("be:url", url);

	team_id team;
	const status_t status = be_roster->Launch(browser.String(), &message, &team);
	if (status == B_OK || status == B_ALREADY_RUNNING)
		return;

	BString text("Can't open default browser\nReason: ");
	text << status_text(status);
	BAlert* alert =
	    new BAlert("OpenBrowser", text.String(), "OK", NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go();
}

BString get_preferred_browser()
{
	BMimeType type("text/html");
	char signature[B_MIME_TYPE_LENGTH];
	if (type.GetPreferredApp(signature, B_OPEN) != B_OK)
		return BString();
	return BString(signature);
}
