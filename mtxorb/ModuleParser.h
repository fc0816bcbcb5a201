// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleFirmware.h>
#include <mtxorb/ModuleModel.h>
#include <mtxorb/ModuleScreen.h>
#include <mtxorb/ModuleStats.h>

#include <SupportDefs.h>

#include <array>
#include <optional>
#include <vector>

struct module_command;

// The module's command interpreter: takes the line's bytes one at a time and applies them to a
// screen. It accepts any input; what it cannot carry out it counts. The family of module decides
// the few commands whose parameters differ (ModuleModel). Of the bytes below 0x20, backspace,
// line feed, form feed (clear) and carriage return are carried out; the others are text.
//
// A command is cut when its parameters stop arriving: the line discarded the rest (Flush), or a
// 0xFE arrives where the parameter cannot be 0xFE. Positions, glyph numbers, directions, digits
// and bar lengths can never be 0xFE on any module up to 40x4 (the longest bar is 200 dots), so
// there the 0xFE starts the next command. Free byte values (backlight minutes, glyph rows,
// contrast, brightness) take 0xFE as a value.
//
// A frame is a completed run of bars over the whole width: FE 3D for columns 1, 2, ... COLS in
// that order with nothing in between; or, with the title on the top row, a cursor move to
// column 1 of each row 2 ... ROWS in order, each followed by COLS bar characters (0x00-0x07 or
// a space). Anything else in between starts the count afresh.
class CModuleParser
{
public:
	// What the module answers to FE 37 and FE 35; to FE 36 it answers its firmware's version.
	static constexpr uint8 kModuleType = 0x09;
	static constexpr std::array<uint8, 2> kSerialNumber = {0x12, 0x34};

	explicit CModuleParser(CModuleScreen& screen, ModuleModel model = kDefaultModuleModel,
	                       module_firmware firmware = {});

	void Feed(uint8 byte);
	// The line discarded bytes that were on their way: a command in progress is cut.
	void Flush();

	// Bytes the module sends back; taking them empties the queue.
	std::vector<uint8> TakeAnswers();
	// The line speed an FE 39 asked for since the last call, by the firmware's manual; a byte
	// outside its table changes nothing and counts as out of range.
	std::optional<int32> TakeSpeedChange();
	uint64 Frames() const { return fFrames; }
	// Fills bytes, commands, unknown, out_of_range, cut and frames.
	void AddCounts(module_stats& stats) const;

private:
	enum class State
	{
		Text,
		Command,
		Parameters
	};

	void StartCommand(uint8 code);
	void Execute();
	void Text(uint8 code);
	void CountFrameBar(int32 column);
	void CountFrameRowStart(int32 column, int32 row);
	void BreakFrames();

	CModuleScreen& fScreen;
	ModuleModel fModel;
	module_firmware fFirmware;
	std::optional<int32> fSpeedChange;
	State fState = State::Text;
	const module_command* fCommand = nullptr; // the row of the command in progress
	int32 fNeeded = 0;
	int32 fReceived = 0;
	uint16 fValueMask = 0;
	std::array<uint8, 9> fParameters{};
	std::vector<uint8> fAnswers;

	// Frame tracking: the last column of a bar run, or the bar row and its characters so far.
	int32 fBarRunColumn = 0;
	int32 fTitleBarRow = 0;
	int32 fTitleBarCells = 0;

	uint64 fBytes = 0;
	uint64 fCommands = 0;
	uint64 fUnknown = 0;
	uint64 fOutOfRange = 0;
	uint64 fCut = 0;
	uint64 fFrames = 0;
};
