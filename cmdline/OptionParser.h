// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A program's options, each declared in one line with the rule its value keeps, read from the
// command line as getopt_long reads one: "--name VALUE" or "--name=VALUE", a name shortened
// while it stays unambiguous, "--" ending the options. A value the option needs is never the
// next option ("--title --mute" leaves the title out; "--title=--mute" is a title). A mistake
// comes back as one line in the program's own words.

#include <cmdline/OptionRule.h>

#include <string>
#include <vector>

class COptionParser
{
public:
	// How a program words a mistake. "{option}" stands for the option as the user wrote it in
	// `unknown` and `incomplete`, for "--name" in `refused`; "{value}" for the value turned
	// down, "{takes}" for what its rule takes.
	struct wording
	{
		const char* unknown;    // no such option, or a value given to one that takes none
		const char* incomplete; // the last argument, an option that needs a value
		const char* refused;    // a value that breaks the option's rule
	};

	// Whether options may come among the other arguments (files to play) or end at the first
	// argument that is not one, as with a command and what it works on.
	enum placement
	{
		kAnywhere,
		kFirst
	};

	// "unknown option '--bogus'", "option '--title' needs a value", "--duration takes a number
	// of seconds above 0".
	static const wording kUsualWords;

	explicit COptionParser(placement where = kAnywhere, const wording& words = kUsualWords);

	// --NAME: sets `given`.
	COptionParser& Flag(const char* name, bool& given);
	// --NAME TEXT: any text, the empty one too.
	COptionParser& Text(const char* name, std::string& text);
	// --NAME VALUE, read by the rule; `refused` words a value it turns down in place of the
	// program's wording.
	COptionParser& Value(const char* name, option_rule rule, const char* refused = nullptr);
	// --NAME or --NAME=VALUE: sets `given`, and a value is read by the rule.
	COptionParser& OptionalValue(const char* name, bool& given, option_rule rule,
	                             const char* refused = nullptr);
	// -LETTER for the option declared last.
	COptionParser& Letter(char letter);
	// The option declared last ends the options: what follows it is not read.
	COptionParser& Ends();

	// Reads argv's options; false with the mistake in `error`. The arguments that are not
	// options are left, in order, from argv[Rest()] on.
	bool Parse(int argc, char** argv, std::string& error);
	int Rest() const { return fRest; }

private:
	enum kind
	{
		kFlag,
		kText,
		kValue,
		kOptionalValue
	};
	struct entry
	{
		const char* name;
		kind type;
		bool* given;
		std::string* text;
		option_rule rule;
		const char* refused;
		char letter;
		bool ends;
	};

	COptionParser& Add(entry option);
	bool Read(const entry& option, const char* value, std::string& error) const;

	wording fWords;
	placement fWhere;
	std::vector<entry> fOptions;
	int fRest = 1;
};
