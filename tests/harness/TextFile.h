// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Reading what a program under test wrote: a whole file, and text cut into lines.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The file's contents, byte for byte; empty when it cannot be read.
inline std::string read_file(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	return lines;
}

// How often part occurs in text, overlapping or not.
inline size_t count_of(const std::string& text, const std::string& part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		count++;
	return count;
}
