// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleView.h"

#include <mtxorb/ModulePicture.h>

#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>

CModuleView::CModuleView(BRect frame, const char* name, uint32 resizingMode,
                         const CModuleScreen& screen)
    : BView(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
      fScreen(screen), fShown(screen.ShownContent())
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

bool CModuleView::SetScreen(const CModuleScreen& screen)
{
	std::vector<uint8> shown = screen.ShownContent();
	fScreen = screen;
	if (shown == fShown)
		return false;
	fShown = std::move(shown);
	Invalidate();
	return true;
}

BRect CModuleView::PictureFrame() const
{
	const BRect bounds = Bounds();
	const CModuleGeometry geometry(fScreen.Columns(), fScreen.Rows(), bounds.Width() + 1,
	                               bounds.Height() + 1);
	int32 width, height;
	CModuleGeometry::SizeFor(fScreen.Columns(), fScreen.Rows(), geometry.Pitch(), width, height);
	width = std::min(width, bounds.IntegerWidth() + 1);
	height = std::min(height, bounds.IntegerHeight() + 1);
	const float left = std::floor((bounds.Width() + 1 - width) / 2);
	const float top = std::floor((bounds.Height() + 1 - height) / 2);
	return BRect(left, top, left + width - 1, top + height - 1);
}

void CModuleView::Draw(BRect)
{
	const BRect picture = PictureFrame();
	if (!picture.IsValid())
		return;
	DrawCairo([this, &picture](cairo_t* cairo) {
		cairo_translate(cairo, picture.left, picture.top);
		draw_module(cairo, fScreen, picture.Width() + 1, picture.Height() + 1);
	});
}

void CModuleView::FrameResized(float, float)
{
	Invalidate();
}

void CModuleView::GetPreferredSize(float* width, float* height)
{
	int32 pictureWidth, pictureHeight;
	CModuleGeometry::SizeFor(fScreen.Columns(), fScreen.Rows(), kPreferredPitch, pictureWidth,
	                         pictureHeight);
	if (width != NULL)
		*width = float(pictureWidth - 1);
	if (height != NULL)
		*height = float(pictureHeight - 1);
}
