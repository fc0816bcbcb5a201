// SPDX-License-Identifier: GPL-2.0-or-later
// The input as three things the add-on meets on its way to LCDd, each checked for what must
// hold of any input:
// - LCDd's answer to "hello": a greeting that parses gives a size;
// - a port name: an address that parses names a plain host, and reads back the same;
// - a title: its cells for LCDd carry no control character, and quoted as a command argument
//   LCDd's parser reads it back as one argument, the title itself, never a second command.

#include <addon/display/LcddAddress.h>
#include <addon/display/LcddConnection.h>
#include <charset/LcddText.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool holds)
{
	if (!holds)
		abort();
}

// LCDd's reading of one argument that starts with a double quote: a backslash takes the next
// character (n, r and t as their control characters), a double quote ends it. Returns false
// when the argument does not end exactly at the end of the text.
bool read_quoted_argument(std::string_view text, std::string* argument)
{
	if (text.empty() || text.front() != '"')
		return false;
	for (size_t at = 1; at < text.size(); at++) {
		char c = text[at];
		if (c == '\n' || c == '\0')
			return false; // the command would end here
		if (c == '"')
			return at + 1 == text.size();
		if (c == '\\' && at + 1 < text.size()) {
			c = text[++at];
			c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
		}
		*argument += c;
	}
	return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string_view input(reinterpret_cast<const char*>(data), size);

	lcdd_server server;
	if (parse_lcdd_greeting(input, &server))
		check(server.columns > 0 && server.rows > 0);

	const std::string name(input.substr(0, input.find('\0')));
	lcdd_address address;
	if (parse_lcdd_address(name.c_str(), &address) == B_OK) {
		check(!address.host.empty());
		check(address.host.find_first_of(" /\\\"\n\r\t[]") == std::string::npos);
		lcdd_address again;
		check(parse_lcdd_address(("lcdproc://" + lcdd_address_text(address)).c_str(), &again) ==
		      B_OK);
		check(again.host == address.host && again.port == address.port);
	}

	const std::string cells = lcdd_text(input, 76);
	check(cells.size() <= 76);
	for (unsigned char c : cells)
		check(c >= 0x20 && c != 0x7F && (c < 0x80 || c > 0x9F));
	std::string argument;
	check(read_quoted_argument(lcdd_quoted(cells), &argument) && argument == cells);
	// Whatever reaches the quoting, raw bytes included, stays one argument.
	std::string spaced(input);
	for (char& c : spaced)
		c = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
	argument.clear();
	check(read_quoted_argument(lcdd_quoted(input), &argument) && argument == spaced);
	return 0;
}
