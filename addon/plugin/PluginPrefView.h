// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <addon/dialog/DialogBase.h>

#include <settings/GlowbarSettings.h>

class BCheckBox;
class BMenuField;
class BPopUpMenu;
class CGlowbar_Plugin;

enum
{
	MSG_SERIAL_DEVICE_SELECTED = 'mSDS',
	MSG_DISPLAY_SIZE_SELECTED = 'mSSE',
};

// The preferences dialog: serial port, display size and the song-title option. It works on
// copies of the plug-in's settings and applies the user's changes all at once, under the
// plug-in's lock, on OK.
class CPluginPrefView : public CDialogBase
{
public:
	CPluginPrefView(BRect frame, CGlowbar_Plugin* plugin, uint32 resizingMode, uint32 flags);
	virtual ~CPluginPrefView();

	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();
	virtual void GetPreferredSize(float* width, float* height);
	virtual bool Ok();

private:
	// An item of the Port menu, marked when it names the chosen device.
	void AddPortItem(BPopUpMenu* menu, const char* label, const char* device);

	BMenuField* fSerialSel;
	BMenuField* fSizeSel;
	BCheckBox* fDisplayInfoSel;
	CGlowbar_Plugin* fPlugin; // not owned; outlives the window (the plug-in closes it first)
	CGlowbarSettings fChosen; // the song-title option is read from its check box on OK
	// The plug-in's settings when the view was built: OK applies only what the user changed
	// from them, so a change made meanwhile with glowbar-settings stays.
	CGlowbarSettings fOpenedWith;
	// The size the plug-in's display reports of its own (LCDd's); 0 when it reports none.
	int32 fOwnWidth;
	int32 fOwnHeight;
};
