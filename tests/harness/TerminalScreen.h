// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What a terminal of a given size shows after a program's output: enough of a VT100 for the
// player's console (cursor home and position, erase display and line, save and restore the
// cursor, colours ignored), UTF-8 characters one cell each, and the terminal's own line
// wrapping, which it counts: a program that fits its lines to the width causes none.

#include <SupportDefs.h>

#include <string>
#include <vector>

class CTerminalScreen
{
public:
	CTerminalScreen(int32 columns, int32 rows)
	    : fColumns(columns), fRows(rows), fCells(size_t(rows), Blank())
	{
	}

	// Output as the terminal gets it (with the line discipline's \r\n).
	void Feed(const std::string& output)
	{
		for (size_t i = 0; i < output.size();) {
			const unsigned char byte = (unsigned char)output[i];
			if (byte == 0x1B) {
				i = Escape(output, i + 1);
				continue;
			}
			if (byte == '\r')
				fColumn = 0;
			else if (byte == '\n')
				LineFeed();
			else if (byte >= 0x20) {
				size_t length = 1;
				if (byte >= 0xF0)
					length = 4;
				else if (byte >= 0xE0)
					length = 3;
				else if (byte >= 0xC0)
					length = 2;
				Put(output.substr(i, length));
				i += length;
				continue;
			}
			i++;
		}
	}

	// Row row as text, blanks at its end left off.
	std::string Line(int32 row) const
	{
		std::string text;
		size_t used = 0;
		for (size_t column = 0; column < fCells[size_t(row)].size(); column++) {
			text += fCells[size_t(row)][column];
			if (fCells[size_t(row)][column] != " ")
				used = text.size();
		}
		return text.substr(0, used);
	}
	std::vector<std::string> Lines() const
	{
		std::vector<std::string> lines;
		for (int32 row = 0; row < fRows; row++)
			lines.push_back(Line(row));
		return lines;
	}
	// The first line that holds text; empty when none does.
	std::string LineWith(const std::string& text) const
	{
		for (const std::string& line : Lines())
			if (line.find(text) != std::string::npos)
				return line;
		return "";
	}
	bool Holds(const std::string& text) const { return text.empty() || !LineWith(text).empty(); }
	// Every line, each ended by a newline: the screen as a message shows it.
	std::string Text() const
	{
		std::string text;
		for (const std::string& line : Lines())
			text += line + "\n";
		return text;
	}
	int32 Wraps() const { return fWraps; }
	int32 CursorRow() const { return fRow; }
	int32 CursorColumn() const { return fColumn; }

private:
	std::vector<std::string> Blank() const
	{
		return std::vector<std::string>(size_t(fColumns), " ");
	}

	void LineFeed()
	{
		if (++fRow == fRows) {
			fCells.erase(fCells.begin());
			fCells.push_back(Blank());
			fRow = fRows - 1;
		}
	}

	void Put(const std::string& character)
	{
		if (fColumn == fColumns) {
			fWraps++;
			fColumn = 0;
			LineFeed();
		}
		fCells[size_t(fRow)][size_t(fColumn++)] = character;
	}

	// A sequence after ESC; returns the index after it.
	size_t Escape(const std::string& output, size_t i)
	{
		if (i >= output.size())
			return i;
		if (output[i] == '7') {
			fSavedRow = fRow;
			fSavedColumn = fColumn;
			return i + 1;
		}
		if (output[i] == '8') {
			fRow = fSavedRow;
			fColumn = fSavedColumn;
			return i + 1;
		}
		if (output[i] != '[')
			return i + 1;
		size_t end = i + 1;
		while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7E))
			end++;
		if (end >= output.size())
			return end;
		const std::string parameters = output.substr(i + 1, end - i - 1);
		std::vector<int32> numbers;
		if (!parameters.empty() && parameters[0] != '?') {
			size_t start = 0;
			while (start <= parameters.size()) {
				const size_t semicolon = parameters.find(';', start);
				const std::string part = parameters.substr(start, semicolon - start);
				numbers.push_back(part.empty() ? 0 : std::stoi(part));
				if (semicolon == std::string::npos)
					break;
				start = semicolon + 1;
			}
		}
		const auto number = [&](size_t index, int32 otherwise) {
			return index < numbers.size() && numbers[index] != 0 ? numbers[index] : otherwise;
		};
		switch (output[end]) {
		case 'H':
			fRow = std::min(number(0, 1), fRows) - 1;
			fColumn = std::min(number(1, 1), fColumns) - 1;
			break;
		case 'J':
			if (number(0, 0) == 2)
				fCells.assign(size_t(fRows), Blank());
			break;
		case 'K':
			for (int32 column = fColumn; column < fColumns; column++)
				fCells[size_t(fRow)][size_t(column)] = " ";
			break;
		}
		return end + 1;
	}

	int32 fColumns;
	int32 fRows;
	std::vector<std::vector<std::string>> fCells;
	int32 fRow = 0;
	int32 fColumn = 0;
	int32 fSavedRow = 0;
	int32 fSavedColumn = 0;
	int32 fWraps = 0;
};
