// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleParser.h"

#include <module/MatrixOrbitalCommands.h>

#include <algorithm>
#include <utility>

namespace {

// Which families of modules know a command.
enum command_families : uint8
{
	kAllModules,
	kKeypadModules,
	kVfdModules
};

// What a command works on.
struct module_target
{
	CModuleScreen& screen;
	std::vector<uint8>& answers;
	std::optional<int32>& speedChange;
	ModuleModel model;
	const module_firmware& firmware;
};

// Carries a command out with its parameters; false when one of them is out of range.
using command_action = bool (*)(module_target& module, const uint8* p);

} // namespace

// A row of the command table: a code, its parameters and what carries it out.
struct module_command
{
	matrix_orbital_command code;
	uint8 parameters;
	// Bit i set: parameter i is a free byte value, so 0xFE there is a value, not a new command.
	uint16 valueMask;
	// None: the module takes the command, and nothing on the screen shows it.
	command_action action;
	command_families families = kAllModules;
};

namespace {

constexpr uint8 kNoKey = 0x00;

template <void (CModuleScreen::*Set)(bool), bool On> bool set(module_target& module, const uint8*)
{
	(module.screen.*Set)(On);
	return true;
}

template <void (CModuleScreen::*Do)()> bool call(module_target& module, const uint8*)
{
	(module.screen.*Do)();
	return true;
}

template <CModuleScreen::GlyphSet Glyphs> bool load(module_target& module, const uint8*)
{
	module.screen.LoadGlyphSet(Glyphs);
	return true;
}

bool define_character(module_target& module, const uint8* p)
{
	// A character number beyond 7 would overwrite a glyph nobody asked for: ignore it.
	if (p[0] >= CModuleScreen::kGlyphCount)
		return false;
	CModuleScreen::Glyph rows;
	for (int32 i = 0; i < CModuleScreen::kDotRows; i++)
		rows[i] = p[1 + i];
	module.screen.DefineGlyph(p[0], rows);
	return true;
}

template <bool On> bool set_output(module_target& module, const uint8* p)
{
	// Keypad modules number their outputs from 1; the others have one output.
	return module.screen.SetOutput(has_keypad(module.model) ? p[0] : 1, On);
}

bool set_contrast(module_target& module, const uint8* p)
{
	module.screen.SetContrast(p[0]);
	return true;
}

bool set_brightness(module_target& module, const uint8* p)
{
	module.screen.SetBrightness(p[0]);
	return true;
}

template <uint8 Byte> bool answer(module_target& module, const uint8*)
{
	module.answers.push_back(Byte);
	return true;
}

constexpr module_command kCommands[] = {
    {kBacklightOn, 1, 0x001,
     [](module_target& module, const uint8* p) {
	     module.screen.SetBacklight(true, p[0]);
	     return true;
     }},
    {kBacklightOff, 0, 0,
     [](module_target& module, const uint8*) {
	     module.screen.SetBacklight(false, 0);
	     return true;
     }},
    {kAutoWrapOn, 0, 0, set<&CModuleScreen::SetAutoWrap, true>},
    {kAutoWrapOff, 0, 0, set<&CModuleScreen::SetAutoWrap, false>},
    {kAutoScrollOn, 0, 0, set<&CModuleScreen::SetAutoScroll, true>},
    {kAutoScrollOff, 0, 0, set<&CModuleScreen::SetAutoScroll, false>},
    {kUnderlineCursorOn, 0, 0, set<&CModuleScreen::SetUnderlineCursor, true>},
    {kUnderlineCursorOff, 0, 0, set<&CModuleScreen::SetUnderlineCursor, false>},
    {kBlockCursorOn, 0, 0, set<&CModuleScreen::SetBlockCursor, true>},
    {kBlockCursorOff, 0, 0, set<&CModuleScreen::SetBlockCursor, false>},
    {kCursorTo, 2, 0,
     [](module_target& module, const uint8* p) {
	     return module.screen.MoveCursor(p[0] - 1, p[1] - 1);
     }},
    {kHome, 0, 0, call<&CModuleScreen::Home>},
    {kClearScreen, 0, 0, call<&CModuleScreen::Clear>},
    {kCursorLeft, 0, 0, call<&CModuleScreen::CursorLeft>},
    {kCursorRight, 0, 0, call<&CModuleScreen::CursorRight>},
    {kDefineCharacter, 9, 0x1FE, define_character},
    {kHorizontalBarCharacters, 0, 0, load<CModuleScreen::GlyphSet::HorizontalBars>},
    {kWideVerticalBarCharacters, 0, 0, load<CModuleScreen::GlyphSet::WideVerticalBars>},
    {kNarrowVerticalBarCharacters, 0, 0, load<CModuleScreen::GlyphSet::NarrowVerticalBars>},
    {kVerticalBar, 2, 0,
     [](module_target& module, const uint8* p) {
	     return module.screen.VerticalBar(p[0] - 1, p[1]);
     }},
    {kHorizontalBar, 4, 0,
     [](module_target& module, const uint8* p) {
	     return module.screen.HorizontalBar(p[0] - 1, p[1] - 1, p[2] != 0, p[3]) && p[2] <= 1;
     }},
    {kBigDigitCharacters, 0, 0, load<CModuleScreen::GlyphSet::BigDigits>},
    {kBigDigit, 2, 0,
     [](module_target& module, const uint8* p) { return module.screen.BigDigit(p[0] - 1, p[1]); }},
    {kContrast, 1, 0x001, set_contrast},
    {kContrastRemembered, 1, 0x001, set_contrast},
    {kBrightness, 1, 0x001, set_brightness},
    {kBrightnessRemembered, 1, 0x001, set_brightness},
    {kReadModuleType, 0, 0, answer<CModuleParser::kModuleType>},
    {kReadFirmwareVersion, 0, 0,
     [](module_target& module, const uint8*) {
	     module.answers.push_back(module.firmware.version);
	     return true;
     }},
    {kReadSerialNumber, 0, 0,
     [](module_target& module, const uint8*) {
	     module.answers.insert(module.answers.end(), CModuleParser::kSerialNumber.begin(),
	                           CModuleParser::kSerialNumber.end());
	     return true;
     }},
    {kSetLineSpeed, 1, 0,
     [](module_target& module, const uint8* p) {
	     // The manuals leave a byte outside their table undocumented: the speed stays.
	     const std::optional<int32> speed = speed_of_byte(module.firmware.manual, p[0]);
	     if (speed)
		     module.speedChange = speed;
	     return speed.has_value();
     }},
    {kFlowControlOn, 2, 0x003, nullptr}, // almost full, almost empty
    {kFlowControlOff, 0, 0, nullptr},
    // Output off / on: the output's number on keypad modules, nothing on the others. The first
    // row a module's family has is the one it takes.
    {kOutputOff, 1, 0, set_output<false>, kKeypadModules},
    {kOutputOn, 1, 0, set_output<true>, kKeypadModules},
    {kOutputOff, 0, 0, set_output<false>},
    {kOutputOn, 0, 0, set_output<true>},
    {kVfdBrightness, 1, 0x001,
     [](module_target& module, const uint8* p) {
	     // Four steps of brightness; beyond 3 the module keeps to its brightest.
	     module.screen.SetBrightness(uint8(std::min<int32>(p[0], 3) * 85));
	     return p[0] <= 3;
     },
     kVfdModules},
    {kAutoTransmitKeysOn, 0, 0, nullptr, kKeypadModules},
    {kAutoTransmitKeysOff, 0, 0, nullptr, kKeypadModules},
    {kClearKeyBuffer, 0, 0, nullptr, kKeypadModules},
    {kPollKeypad, 0, 0, answer<kNoKey>, kKeypadModules},
    {kDebounceTime, 1, 0x001, nullptr, kKeypadModules},
    {kAutoRepeatOn, 1, 0x001, nullptr, kKeypadModules}, // mode
    {kAutoRepeatOff, 0, 0, nullptr, kKeypadModules},
};

// Control bytes that the modules carry out in the text rather than show.
constexpr uint8 kBackspace = 0x08;
constexpr uint8 kLineFeed = 0x0A;
constexpr uint8 kFormFeed = 0x0C;
constexpr uint8 kCarriageReturn = 0x0D;

const module_command* find_command(uint8 code, ModuleModel model)
{
	for (const module_command& info : kCommands) {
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
	const module_command* info = find_command(code, fModel);
	if (info == nullptr) {
		fUnknown++;
		BreakFrames();
		fState = State::Text;
		return;
	}
	fCommand = info;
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
	// Frame tracking sees the command first so that a bar or row start continues a run.
	if (fCommand->code == kVerticalBar)
		CountFrameBar(p[0]);
	else if (fCommand->code == kCursorTo)
		CountFrameRowStart(p[0], p[1]);
	else
		BreakFrames();

	module_target module = {fScreen, fAnswers, fSpeedChange, fModel, fFirmware};
	if (fCommand->action != nullptr && !fCommand->action(module, p))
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
