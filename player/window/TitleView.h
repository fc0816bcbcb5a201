// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <View.h>

#include <string>

// One line of text in bold, cut with an ellipsis when it is wider than the view: the track's
// title under the LCD picture.
class CTitleView : public BView
{
public:
	CTitleView(BRect frame, const char* name, uint32 resizingMode);

	// Redraws only when the text changes.
	void SetText(const std::string& text);
	const std::string& Text() const { return fText; }
	// What fits in the view's width: the text, or its start and an ellipsis.
	std::string ShownText() const;

	void Draw(BRect updateRect) override;
	void FrameResized(float newWidth, float newHeight) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	std::string fText;
};
