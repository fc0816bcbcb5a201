#include "ModuleView.h"

#include <ModulePicture.h>

#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>

namespace {

// Everything the picture depends on: the size, the backlight and every dot shown. The cursor's
// place or the loaded bar set, while they do not change a dot, do not count.
std::vector<uint8> shown_content(const CModuleScreen& screen)
{
	std::vector<uint8> content = {uint8(screen.Columns()), uint8(screen.Rows()),
	                              uint8(screen.BacklightOn()), screen.Brightness()};
	for (int32 row = 0; row < screen.Rows(); row++) {
		for (int32 column = 0; column < screen.Columns(); column++) {
			const CModuleScreen::Glyph dots = screen.ShownDotsAt(column, row);
			content.insert(content.end(), dots.begin(), dots.end());
		}
	}
	return content;
}

} // namespace

CModuleView::CModuleView(BRect frame, const char* name, uint32 resizingMode,
                         const CModuleScreen& screen)
    : BView(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
      fScreen(screen), fShown(shown_content(screen))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

bool CModuleView::SetScreen(const CModuleScreen& screen)
{
	std::vector<uint8> shown = shown_content(screen);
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
