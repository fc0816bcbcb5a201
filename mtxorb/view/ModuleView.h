// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleScreen.h>

#include <View.h>

#include <vector>

// A window view of a module: the picture the PNG writer makes (bezel, backlight, every cell's
// dots), as large as the view allows with its shape kept, in the middle of the view on the
// view's colour. It shows the screen it was last given, and asks for a redraw only when what
// the picture shows has changed.
class CModuleView : public BView
{
public:
	// The dot pitch of the preferred size, in pixels.
	static constexpr double kPreferredPitch = 4.0;

	CModuleView(BRect frame, const char* name, uint32 resizingMode, const CModuleScreen& screen);

	// Takes the screen to show; true when the picture changes, and so will be redrawn.
	bool SetScreen(const CModuleScreen& screen);
	const CModuleScreen& Screen() const { return fScreen; }
	// Where the module's picture lies in the view, edges inclusive.
	BRect PictureFrame() const;

	void Draw(BRect updateRect) override;
	void FrameResized(float newWidth, float newHeight) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	CModuleScreen fScreen;
	std::vector<uint8> fShown; // what the picture of fScreen shows, to compare
};
