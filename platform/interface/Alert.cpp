#include "Alert.h"

#include "private/DisplayMode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char* copy_text(const char* text)
{
	return strdup(text != NULL ? text : "");
}

} // namespace

BAlert::BAlert(const char* title, const char* text, const char*, const char*, const char*,
               button_width, alert_type)
    : fTitle(copy_text(title)), fText(copy_text(text)), fShortcuts{0, 0, 0}
{
}

BAlert::~BAlert()
{
	free(fTitle);
	free(fText);
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < 3)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < 3 ? fShortcuts[index] : 0;
}

void BAlert::WriteToStandardError() const
{
	fprintf(stderr, "%s: %s\n", fTitle, fText);
}

int32 BAlert::Go()
{
	WriteToStandardError();
	delete this;
	return 0;
}

status_t BAlert::Go(BInvoker*)
{
	WriteToStandardError();
	delete this;
	return B_OK;
}
