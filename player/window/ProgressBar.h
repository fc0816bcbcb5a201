// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <OS.h>
#include <View.h>

#include <string>

// How far the track has played: the elapsed time on the left, a bar filled by the share heard,
// the total time on the right. It redraws only when a time shown or the bar's fill changes.
class CProgressBar : public BView
{
public:
	CProgressBar(BRect frame, const char* name, uint32 resizingMode);

	// Times in microseconds; a total below 0 is unknown.
	void SetProgress(bigtime_t elapsed, bigtime_t total);
	// The share of the track heard, 0 to 1; 0 while the total is unknown.
	float Value() const;
	// The bar's inside, which the fill covers from the left, in view coordinates.
	BRect BarInside() const;
	int32 FilledWidth() const; // pixels of BarInside() filled

	void Draw(BRect updateRect) override;
	void FrameResized(float newWidth, float newHeight) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	float LabelWidth() const;

	bigtime_t fElapsed = 0;
	bigtime_t fTotal = -1;
	std::string fElapsedText;
	std::string fTotalText;
	int32 fFilled = 0;
};
