// The About box and the preferences window.

#include "GlowbarPlugin.h"

bool CGlowbar_Plugin::About(bool)
{
	return true;
}

bool CGlowbar_Plugin::Prefs(bool)
{
	return true;
}
