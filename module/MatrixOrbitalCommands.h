// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The Matrix Orbital command set, as the add-on's driver and the probe send it and the
// emulator carries it out: kCommandStart, a command's code, then its parameters. Columns and
// rows count from 1. Each family of module knows the codes its comment names; the others know
// them all.

#include <SupportDefs.h>

constexpr uint8 kCommandStart = 0xFE;

enum matrix_orbital_command : uint8
{
	kBacklightOn = 0x42, // minutes until it goes off; 0: it stays on
	kBacklightOff = 0x46,
	kAutoWrapOn = 0x43,
	kAutoWrapOff = 0x44,
	kAutoScrollOn = 0x51,
	kAutoScrollOff = 0x52,
	kUnderlineCursorOn = 0x4A,
	kUnderlineCursorOff = 0x4B,
	kBlockCursorOn = 0x53,
	kBlockCursorOff = 0x54,
	kCursorTo = 0x47, // column, row
	kHome = 0x48,
	kClearScreen = 0x58,
	kCursorLeft = 0x4C,
	kCursorRight = 0x4D,
	kDefineCharacter = 0x4E, // number 0-7, eight rows of dots
	kHorizontalBarCharacters = 0x68,
	kWideVerticalBarCharacters = 0x76,
	kNarrowVerticalBarCharacters = 0x73,
	kVerticalBar = 0x3D,   // column, height in dots
	kHorizontalBar = 0x7C, // column, row, direction (1: right to left), length in dots
	kBigDigitCharacters = 0x6E,
	kBigDigit = 0x23, // column, digit
	kContrast = 0x50,
	kContrastRemembered = 0x91,
	kBrightness = 0x99,
	kBrightnessRemembered = 0x98,
	kReadModuleType = 0x37,      // answers one byte
	kReadFirmwareVersion = 0x36, // answers one byte
	kReadSerialNumber = 0x35,    // answers two bytes
	kSetLineSpeed = 0x39,        // the speed's byte in the table of the module's manual
	kFlowControlOn = 0x3A,       // almost full, almost empty
	kFlowControlOff = 0x3B,
	kOutputOff = 0x56,           // keypad modules: the output's number
	kOutputOn = 0x57,            // keypad modules: the output's number
	kVfdBrightness = 0x59,       // VFDs: 0-3
	kAutoTransmitKeysOn = 0x41,  // keypad modules
	kAutoTransmitKeysOff = 0x4F, // keypad modules
	kClearKeyBuffer = 0x45,      // keypad modules
	kPollKeypad = 0x26,          // keypad modules: answers the key, or 0 for none
	kDebounceTime = 0x55,        // keypad modules
	kAutoRepeatOn = 0x7E,        // keypad modules: mode
	kAutoRepeatOff = 0x60,       // keypad modules
};
