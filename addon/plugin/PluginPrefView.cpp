// SPDX-License-Identifier: GPL-2.0-or-later

#include "PluginPrefView.h"

#include <addon/display/LcddAddress.h>
#include <addon/display/LcddConnection.h>
#include <addon/display/SerialDisplay.h>
#include <addon/plugin/GlowbarPlugin.h>

#include <Autolock.h>
#include <CheckBox.h>
#include <Font.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <SerialPort.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct DisplaySize
{
	int8 width;
	int8 height;
	const char* label;
};

const DisplaySize kDisplaySizes[] = {
    {20, 2, "20x2"},
    {40, 2, "40x2"},
    {20, 4, "20x4"},
    {40, 4, "40x4"},
};

const char* const kNothingPicked = "<Pick one>";
// How long the Port menu waits for LCDd on this machine to answer.
constexpr bigtime_t kLcddLookTimeout = 500000;
constexpr uint32 kFieldResizing = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
constexpr uint32 kFieldFlags = B_WILL_DRAW | B_NAVIGABLE;

BPopUpMenu* make_choice_menu()
{
	// Radio mode, labelled by the marked item; the title shows while nothing is marked.
	return new BPopUpMenu(kNothingPicked, true, true, B_ITEMS_IN_COLUMN);
}

float font_line_height(const BView* view)
{
	font_height height;
	view->GetFontHeight(&height);
	return height.ascent + height.descent;
}

// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" reads "FTDI FT232R USB UART A50285BI
// (ttyUSB0)": the bus, the interface and port numbers dropped, the words spaced.
std::string stable_name_label(const serial_stable_name& stable)
{
	std::string name = stable.path.substr(stable.path.rfind('/') + 1);
	if (name.rfind("usb-", 0) == 0)
		name.erase(0, 4);
	const size_t interface = name.rfind("-if");
	if (interface != std::string::npos && interface > 0)
		name.erase(interface);
	std::replace(name.begin(), name.end(), '_', ' ');
	return name + " (" + stable.device + ")";
}

} // namespace

void CPluginPrefView::AddPortItem(BPopUpMenu* menu, const char* label, const char* device)
{
	BMessage* message = new BMessage(MSG_SERIAL_DEVICE_SELECTED);
	message->AddString("device", device);
	BMenuItem* item = new BMenuItem(label, message);
	item->SetMarked(fChosen.fSerialDevice == device);
	menu->AddItem(item);
}

// "PerfView", not "PrefView", is the view's established name: anything that finds the view by
// its name expects it spelled so.
CPluginPrefView::CPluginPrefView(BRect frame, CGlowbar_Plugin* plugin, uint32 resizingMode,
                                 uint32 flags)
    : CDialogBase(frame, "PerfView", resizingMode, flags, NULL, NULL, false), fSerialSel(NULL),
      fSizeSel(NULL), fDisplayInfoSel(NULL), fPlugin(plugin), fOwnWidth(0), fOwnHeight(0)
{
	{
		BAutolock lock(fPlugin->fLock);
		fChosen = fPlugin->Settings();
		int32 columns, rows;
		if (fPlugin->fDisplay != NULL && fPlugin->fDisplay->OwnSize(&columns, &rows)) {
			fOwnWidth = columns;
			fOwnHeight = rows;
		}
	}
	fOpenedWith = fChosen;
	fDisplayInfoSel = new BCheckBox(BRect(0, 0, 20, 20), "DisplayInfoSel", "Display song title",
	                                NULL, kFieldResizing, kFieldFlags);
	fDisplayInfoSel->SetValue(fChosen.fDisplaySongInfo ? B_CONTROL_ON : B_CONTROL_OFF);
}

CPluginPrefView::~CPluginPrefView() {}

void CPluginPrefView::AttachedToWindow()
{
	CDialogBase::AttachedToWindow();

	const float lineHeight = font_line_height(this);
	const float right = Bounds().right;
	const float divider = std::max(StringWidth("Port"), StringWidth("Size")) + 10;

	BPopUpMenu* portMenu = make_choice_menu();
	BSerialPort port;
	for (int32 i = 0; i < port.CountDevices(); i++) {
		char name[32];
		if (port.GetDeviceName(i, name, sizeof(name)) != B_OK)
			continue;
		AddPortItem(portMenu, name, name);
	}
	// A USB adapter's stable name survives a replug that gives it another number.
	for (const serial_stable_name& stable : serial_stable_names())
		AddPortItem(portMenu, stable_name_label(stable).c_str(), stable.path.c_str());
	lcdd_server server;
	if (lcdd_answers(kLcddLocalName, kLcddLookTimeout, &server) == B_OK)
		AddPortItem(portMenu, "LCDd on this machine", kLcddLocalName);
	// An LCDd elsewhere is named only in the settings; the menu keeps it to go back to.
	lcdd_address address;
	const char* device = fChosen.fSerialDevice.String();
	if (strcmp(device, kLcddLocalName) != 0 && parse_lcdd_address(device, &address) == B_OK)
		AddPortItem(portMenu, ("LCDd at " + lcdd_address_text(address)).c_str(), device);
	portMenu->SetTargetForItems(this);
	fSerialSel = new BMenuField(BRect(10, 10, right - 10, lineHeight + 10), "SerialSel", "Port",
	                            portMenu, kFieldResizing, kFieldFlags);
	fSerialSel->SetDivider(divider);

	BPopUpMenu* sizeMenu = make_choice_menu();
	// While the display says its size, that is the one drawn; the sizes below are the
	// settings', for a module.
	if (fOwnWidth > 0) {
		BMenuItem* own = new BMenuItem(
		    (std::to_string(fOwnWidth) + "x" + std::to_string(fOwnHeight) + " from LCDd").c_str(),
		    NULL);
		own->SetMarked(true);
		own->SetEnabled(false);
		sizeMenu->AddItem(own);
	}
	for (const DisplaySize& size : kDisplaySizes) {
		BMessage* message = new BMessage(MSG_DISPLAY_SIZE_SELECTED);
		message->AddInt8("width", size.width);
		message->AddInt8("height", size.height);
		BMenuItem* item = new BMenuItem(size.label, message);
		item->SetMarked(fOwnWidth == 0 && size.width == fChosen.fDisplayWidth &&
		                size.height == fChosen.fDisplayHeight);
		sizeMenu->AddItem(item);
	}
	sizeMenu->SetTargetForItems(this);
	fSizeSel = new BMenuField(BRect(10, lineHeight + 20, right - 10, 2 * (lineHeight + 10)),
	                          "SizeSel", "Size", sizeMenu, kFieldResizing, kFieldFlags);
	fSizeSel->SetDivider(divider);

	fDisplayInfoSel->MoveTo(10, fSizeSel->Frame().bottom + 20);
	fDisplayInfoSel->ResizeToPreferred();

	AddChild(fSerialSel);
	AddChild(fSizeSel);
	AddChild(fDisplayInfoSel);
}

void CPluginPrefView::GetPreferredSize(float* width, float* height)
{
	float baseWidth, baseHeight, boxWidth, boxHeight;
	CDialogBase::GetPreferredSize(&baseWidth, &baseHeight);
	fDisplayInfoSel->GetPreferredSize(&boxWidth, &boxHeight);
	*width = std::max({baseWidth, 200.0f, boxWidth});
	*height = baseHeight + boxHeight + 2 * font_line_height(this) + 50;
}

void CPluginPrefView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case MSG_SERIAL_DEVICE_SELECTED: {
		const char* device;
		if (message->FindString("device", &device) == B_OK)
			fChosen.fSerialDevice = device;
		break;
	}
	case MSG_DISPLAY_SIZE_SELECTED:
		message->FindInt8("width", &fChosen.fDisplayWidth);
		message->FindInt8("height", &fChosen.fDisplayHeight);
		break;
	default:
		CDialogBase::MessageReceived(message);
	}
}

bool CPluginPrefView::Ok()
{
	fChosen.fDisplaySongInfo = fDisplayInfoSel->Value() == B_CONTROL_ON;
	fPlugin->ApplyChoice(fChosen, fOpenedWith.Differences(fChosen));
	return true;
}
