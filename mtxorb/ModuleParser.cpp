#include "ModuleParser.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8 kCommandStart = 0xFE;

// Which families of modules know a command.
enum command_families : uint8
{
	kAllModules,
	kKeypadModules,
	kVfdModules
};

struct command_info
{
	uint8 code;
	uint8 parameters;
	// Bit i set: parameter i is a free byte value, so 0xFE there is a value, not a new command.
	uint16 valueMask;
	command_families families = kAllModules;
};

constexpr uint8 kOutputOff = 0x56;
constexpr uint8 kOutputOn = 0x57;
constexpr uint8 kPollKeypad = 0x26;
constexpr uint8 kNoKey = 0x00;

constexpr command_info kCommands[] = {
    {0x42, 1, 0x001}, // backlight on, minutes
    {0x46, 0, 0},     // backlight off
    {0x43, 0, 0},     // wrap on
    {0x44, 0, 0},     // wrap off
    {0x51, 0, 0},     // scroll on
    {0x52, 0, 0},     // scroll off
    {0x4A, 0, 0},     // underline cursor on
    {0x4B, 0, 0},     // underline cursor off
    {0x53, 0, 0},     // block cursor on
    {0x54, 0, 0},     // block cursor off
    {0x47, 2, 0},     // cursor to column, row
    {0x48, 0, 0},     // home
    {0x58, 0, 0},     // clear
    {0x4C, 0, 0},     // cursor left
    {0x4D, 0, 0},     // cursor right
    {0x4E, 9, 0x1FE}, // define custom character: number, eight rows
    {0x68, 0, 0},     // horizontal bar characters
    {0x76, 0, 0},     // wide vertical bar characters
    {0x73, 0, 0},     // narrow vertical bar characters
    {0x3D, 2, 0},     // vertical bar: column, height
    {0x7C, 4, 0},     // horizontal bar: column, row, direction, length
    {0x6E, 0, 0},     // big digit characters
    {0x23, 2, 0},     // big digit: column, digit
    {0x50, 1, 0x001}, // contrast
    {0x91, 1, 0x001}, // contrast, remembered
    {0x99, 1, 0x001}, // brightness
    {0x98, 1, 0x001}, // brightness, remembered
    {0x37, 0, 0},     // module type
    {0x36, 0, 0},     // firmware version
    {0x35, 0, 0},     // serial number
    {0x39, 1, 0},     // line speed: the byte of the manual's table
    {0x3A, 2, 0x003}, // software flow control on: almost full, almost empty
    {0x3B, 0, 0},     // software flow control off
    // Output off / on: the output's number on keypad modules, nothing on the others. The first
    // row a module's family has is the one it takes.
    {kOutputOff, 1, 0, kKeypadModules},
    {kOutputOn, 1, 0, kKeypadModules},
    {kOutputOff, 0, 0},
    {kOutputOn, 0, 0},
    {0x59, 1, 0x001, kVfdModules}, // VFD brightness 0-3
    {0x41, 0, 0, kKeypadModules},  // auto transmit keys on
    {0x4F, 0, 0, kKeypadModules},  // auto transmit keys off
    {0x45, 0, 0, kKeypadModules},  // clear the key buffer
    {kPollKeypad, 0, 0, kKeypadModules},
    {0x55, 1, 0x001, kKeypadModules}, // debounce time
    {0x7E, 1, 0x001, kKeypadModules}, // auto repeat on, mode
    {0x60, 0, 0, kKeypadModules},     // auto repeat off
};

// Control bytes that the modules carry out in the text rather than show.
constexpr uint8 kBackspace = 0x08;
constexpr uint8 kLineFeed = 0x0A;
constexpr uint8 kFormFeed = 0x0C;
constexpr uint8 kCarriageReturn = 0x0D;

const command_info* find_command(uint8 code, ModuleModel model)
{
	for (const command_info& info : kCommands) {
		if (info.code != code)
			continue;
		if ((info.families == kKeypadModules && !has_keypad(model)) ||
		    (info.families == kVfdModules && !is_vfd(model)))
			continue;
		return &info;
	}
	return nullptr;
}

bool is_bar_character(uint8 code)
{
	return code <= 0x07 || code == CModuleScreen::kBlank;
}

} // namespace

CModuleParser::CModuleParser(CModuleScreen& screen, ModuleModel model, module_firmware firmware)
    : fScreen(screen), fModel(model), fFirmware(firmware)
{
}

void CModuleParser::Feed(uint8 byte)
{
	fBytes++;
	switch (fState) {
	case State::Text:
		if (byte == kCommandStart)
			fState = State::Command;
		else
			Text(byte);
		break;
	case State::Command:
		StartCommand(byte);
		break;
	case State::Parameters:
		if (byte == kCommandStart && (fValueMask & (1u << fReceived)) == 0) {
			fCut++;
			BreakFrames();
			fState = State::Command;
			break;
		}
		fParameters[fReceived++] = byte;
		if (fReceived == fNeeded)
			Execute();
		break;
	}
}

void CModuleParser::Flush()
{
	if (fState != State::Text)
		fCut++;
	fState = State::Text;
	BreakFrames();
}

std::vector<uint8> CModuleParser::TakeAnswers()
{
	return std::exchange(fAnswers, {});
}

std::optional<int32> CModuleParser::TakeSpeedChange()
{
	return std::exchange(fSpeedChange, std::nullopt);
}

void CModuleParser::AddCounts(module_stats& stats) const
{
	stats.bytes = fBytes;
	stats.commands = fCommands;
	stats.unknown = fUnknown;
	stats.out_of_range = fOutOfRange;
	stats.cut = fCut;
	stats.frames = fFrames;
}

void CModuleParser::StartCommand(uint8 code)
{
	const command_info* info = find_command(code, fModel);
	if (info == nullptr) {
		fUnknown++;
		BreakFrames();
		fState = State::Text;
		return;
	}
	fCommand = code;
	fNeeded = info->parameters;
	fValueMask = info->valueMask;
	fReceived = 0;
	if (fNeeded == 0)
		Execute();
	else
		fState = State::Parameters;
}

void CModuleParser::Execute()
{
	fState = State::Text;
	fCommands++;
	const uint8* p = fParameters.data();
	bool inRange = true;
	// Frame tracking sees the command first so that a bar or row start continues a run.
	if (fCommand == 0x3D)
		CountFrameBar(p[0]);
	else if (fCommand == 0x47)
		CountFrameRowStart(p[0], p[1]);
	else
		BreakFrames();

	switch (fCommand) {
	case 0x42:
		fScreen.SetBacklight(true, p[0]);
		break;
	case 0x46:
		fScreen.SetBacklight(false, 0);
		break;
	case 0x43:
	case 0x44:
		fScreen.SetAutoWrap(fCommand == 0x43);
		break;
	case 0x51:
	case 0x52:
		fScreen.SetAutoScroll(fCommand == 0x51);
		break;
	case 0x4A:
	case 0x4B:
		fScreen.SetUnderlineCursor(fCommand == 0x4A);
		break;
	case 0x53:
	case 0x54:
		fScreen.SetBlockCursor(fCommand == 0x53);
		break;
	case 0x47:
		inRange = fScreen.MoveCursor(p[0] - 1, p[1] - 1);
		break;
	case 0x48:
		fScreen.Home();
		break;
	case 0x58:
		fScreen.Clear();
		break;
	case 0x4C:
		fScreen.CursorLeft();
		break;
	case 0x4D:
		fScreen.CursorRight();
		break;
	case 0x4E: {
		// A character number beyond 7 would overwrite a glyph nobody asked for: ignore it.
		inRange = p[0] < CModuleScreen::kGlyphCount;
		CModuleScreen::Glyph rows;
		for (int32 i = 0; i < CModuleScreen::kDotRows; i++)
			rows[i] = p[1 + i];
		if (inRange)
			fScreen.DefineGlyph(p[0], rows);
		break;
	}
	case 0x68:
		fScreen.LoadGlyphSet(CModuleScreen::GlyphSet::HorizontalBars);
		break;
	case 0x76:
		fScreen.LoadGlyphSet(CModuleScreen::GlyphSet::WideVerticalBars);
		break;
	case 0x73:
		fScreen.LoadGlyphSet(CModuleScreen::GlyphSet::NarrowVerticalBars);
		break;
	case 0x6E:
		fScreen.LoadGlyphSet(CModuleScreen::GlyphSet::BigDigits);
		break;
	case 0x3D:
		inRange = fScreen.VerticalBar(p[0] - 1, p[1]);
		break;
	case 0x7C:
		inRange = fScreen.HorizontalBar(p[0] - 1, p[1] - 1, p[2] != 0, p[3]) && p[2] <= 1;
		break;
	case 0x23:
		inRange = fScreen.BigDigit(p[0] - 1, p[1]);
		break;
	case 0x50:
		fScreen.SetContrast(p[0]);
		break;
	case 0x99:
	case 0x98:
		fScreen.SetBrightness(p[0]);
		break;
	case 0x91:
		fScreen.SetContrast(p[0]);
		break;
	case 0x59:
		// Four steps of brightness; beyond 3 the module keeps to its brightest.
		inRange = p[0] <= 3;
		fScreen.SetBrightness(uint8(std::min<int32>(p[0], 3) * 85));
		break;
	case kOutputOff:
	case kOutputOn: {
		// Keypad modules number their outputs from 1; the others have one output.
		const int32 output = has_keypad(fModel) ? p[0] : 1;
		inRange = fScreen.SetOutput(output, fCommand == kOutputOn);
		break;
	}
	case kPollKeypad:
		fAnswers.push_back(kNoKey);
		break;
	case 0x37:
		fAnswers.push_back(kModuleType);
		break;
	case 0x36:
		fAnswers.push_back(fFirmware.version);
		break;
	case 0x39: {
		// The manuals leave a byte outside their table undocumented: the speed stays.
		const std::optional<int32> speed = speed_of_byte(fFirmware.manual, p[0]);
		inRange = speed.has_value();
		if (speed)
			fSpeedChange = speed;
		break;
	}
	case 0x35:
		fAnswers.insert(fAnswers.end(), kSerialNumber.begin(), kSerialNumber.end());
		break;
	}
	if (!inRange)
		fOutOfRange++;
}

void CModuleParser::Text(uint8 code)
{
	switch (code) {
	case kBackspace:
		fScreen.CursorLeft();
		BreakFrames();
		return;
	case kLineFeed:
		fScreen.LineFeed();
		BreakFrames();
		return;
	case kFormFeed:
		fScreen.Clear();
		BreakFrames();
		return;
	case kCarriageReturn:
		fScreen.CarriageReturn();
		BreakFrames();
		return;
	default:
		break;
	}
	fScreen.Put(code);
	fBarRunColumn = 0;
	if (fTitleBarRow == 0 || fTitleBarCells >= fScreen.Columns() || !is_bar_character(code)) {
		fTitleBarRow = 0;
		return;
	}
	if (++fTitleBarCells == fScreen.Columns() && fTitleBarRow == fScreen.Rows()) {
		fFrames++;
		fTitleBarRow = 0;
	}
}

void CModuleParser::CountFrameBar(int32 column)
{
	fTitleBarRow = 0;
	if (column == 1 || (fBarRunColumn > 0 && column == fBarRunColumn + 1))
		fBarRunColumn = column;
	else
		fBarRunColumn = 0;
	if (fBarRunColumn == fScreen.Columns()) {
		fFrames++;
		fBarRunColumn = 0;
	}
}

void CModuleParser::CountFrameRowStart(int32 column, int32 row)
{
	fBarRunColumn = 0;
	bool previousRowDone = fTitleBarRow > 0 && fTitleBarCells == fScreen.Columns();
	if (column == 1 && row == 2 && fScreen.Rows() >= 2)
		fTitleBarRow = 2;
	else if (column == 1 && previousRowDone && row == fTitleBarRow + 1 && row <= fScreen.Rows())
		fTitleBarRow = row;
	else
		fTitleBarRow = 0;
	fTitleBarCells = 0;
}

void CModuleParser::BreakFrames()
{
	fBarRunColumn = 0;
	fTitleBarRow = 0;
	fTitleBarCells = 0;
}
