// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerSettings.h"

#include <settings/SettingsFile.h>

#include <Directory.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>

#include <cmath>

namespace {

const char* const kFolderName = "glowbar";
const char* const kFileName = "player.settings";
const char* const kWindowFrame = "window frame";

} // namespace

status_t CPlayerSettings::GetPath(BPath* path, bool create)
{
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, path, create, NULL);
	if (status == B_OK)
		status = path->Append(kFolderName, false);
	if (status == B_OK)
		status = path->Append(kFileName, false);
	return status;
}

status_t CPlayerSettings::Read()
{
	BPath path;
	status_t status = GetPath(&path);
	if (status != B_OK)
		return status;
	BMessage message;
	status = read_settings_file(path.Path(), &message);
	BRect frame;
	if (status == B_OK)
		status = message.FindRect(kWindowFrame, &frame);
	if (status == B_OK)
		fWindowFrame = frame;
	return status;
}

bool CPlayerSettings::FitWindowFrame(const BRect& screen, BRect* frame) const
{
	BRect fitted = fWindowFrame;
	if (!std::isfinite(fitted.left) || !std::isfinite(fitted.top) || !std::isfinite(fitted.right) ||
	    !std::isfinite(fitted.bottom) || !fitted.IsValid() || !fitted.Intersects(screen))
		return false;
	// A frame larger than the screen comes from a damaged file; taken as it is, the window's
	// picture alone could need more memory than there is.
	if (fitted.Width() > screen.Width()) {
		fitted.left = screen.left;
		fitted.right = screen.right;
	}
	if (fitted.Height() > screen.Height()) {
		fitted.top = screen.top;
		fitted.bottom = screen.bottom;
	}
	*frame = fitted;
	return true;
}

status_t CPlayerSettings::Write() const
{
	BPath path;
	status_t status = GetPath(&path, true);
	if (status != B_OK)
		return status;
	BPath folder;
	path.GetParent(&folder);
	BDirectory().CreateDirectory(folder.Path(), NULL);

	BMessage message(0);
	if (fWindowFrame.IsValid())
		message.AddRect(kWindowFrame, fWindowFrame);
	return write_settings_file(path.Path(), message);
}
