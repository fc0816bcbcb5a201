// SPDX-License-Identifier: GPL-2.0-or-later
// The About box and the preferences window.

#include <addon/plugin/GlowbarPlugin.h>

#include <addon/plugin/AboutBox.h>
#include <addon/plugin/PluginPrefView.h>

#include <Screen.h>
#include <Window.h>

bool CGlowbar_Plugin::About(bool question)
{
	if (!question)
		run_about_box();
	return true;
}

bool CGlowbar_Plugin::Prefs(bool question)
{
	if (question)
		return true;

	CPluginPrefView* view =
	    new CPluginPrefView(BRect(0, 0, 50, 50), this, B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS);
	float width, height;
	view->GetPreferredSize(&width, &height);

	const BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	const float left = (screen.Width() - width) * 0.5f;
	const float top = (screen.Height() - height) * 0.5f;
	BWindow* window = new BWindow(BRect(left, top, left + width, top + height), "LCD Settings",
	                              B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
	                              B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE);
	view->ResizeTo(width, height);
	window->AddChild(view);
	fPrefWindows.Show(window);
	return true;
}
