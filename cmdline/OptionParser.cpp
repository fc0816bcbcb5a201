// SPDX-License-Identifier: GPL-2.0-or-later

#include "OptionParser.h"

#include <cmdline/CommandLine.h>

#include <getopt.h>

#include <algorithm>
#include <cstring>

namespace {

// getopt_long's codes for the long options, above every letter.
constexpr int kFirstCode = 256;

std::string fill(const char* words, const std::string& option, const char* value = "",
                 const std::string& takes = "")
{
	std::string text = words;
	const std::pair<const char*, std::string> fields[] = {
	    {"{option}", option}, {"{value}", value}, {"{takes}", takes}};
	for (const auto& [field, replacement] : fields)
		for (size_t at = text.find(field); at != std::string::npos;
		     at = text.find(field, at + replacement.size()))
			text.replace(at, strlen(field), replacement);
	return text;
}

// The option getopt just turned down, as the user wrote it.
std::string as_written(char** argv, int code)
{
	if (code > 0 && code < kFirstCode)
		return std::string("-") + char(code);
	return argv[optind - 1];
}

} // namespace

const COptionParser::wording COptionParser::kUsualWords = {
    "unknown option '{option}'", "option '{option}' needs a value", "{option} takes {takes}"};

COptionParser::COptionParser(placement where, const wording& words) : fWords(words), fWhere(where)
{
}

COptionParser& COptionParser::Add(entry option)
{
	fOptions.push_back(std::move(option));
	return *this;
}

COptionParser& COptionParser::Flag(const char* name, bool& given)
{
	return Add({name, kFlag, &given, nullptr, {}, nullptr, 0, false});
}

COptionParser& COptionParser::Text(const char* name, std::string& text)
{
	return Add({name, kText, nullptr, &text, {}, nullptr, 0, false});
}

COptionParser& COptionParser::Value(const char* name, option_rule rule, const char* refused)
{
	return Add({name, kValue, nullptr, nullptr, std::move(rule), refused, 0, false});
}

COptionParser& COptionParser::OptionalValue(const char* name, bool& given, option_rule rule,
                                            const char* refused)
{
	return Add({name, kOptionalValue, &given, nullptr, std::move(rule), refused, 0, false});
}

COptionParser& COptionParser::Letter(char letter)
{
	fOptions.back().letter = letter;
	return *this;
}

COptionParser& COptionParser::Ends()
{
	fOptions.back().ends = true;
	return *this;
}

bool COptionParser::Read(const entry& option, const char* value, std::string& error) const
{
	switch (option.type) {
	case kFlag:
		*option.given = true;
		return true;
	case kText:
		*option.text = value;
		return true;
	case kOptionalValue:
		*option.given = true;
		if (value == nullptr)
			return true;
		break;
	case kValue:
		break;
	}
	std::string refusal;
	if (option.rule.read(value, refusal))
		return true;
	error = !refusal.empty() ? refusal
	                         : fill(option.refused != nullptr ? option.refused : fWords.refused,
	                                std::string("--") + option.name, value, option.rule.takes);
	return false;
}

bool COptionParser::Parse(int argc, char** argv, std::string& error)
{
	std::vector<option> longOptions;
	// No message of getopt's own; ':' tells a missing value from an unknown option.
	std::string letters = fWhere == kFirst ? "+:" : ":";
	for (size_t i = 0; i < fOptions.size(); i++) {
		const entry& option = fOptions[i];
		const int takes = option.type == kFlag            ? no_argument
		                  : option.type == kOptionalValue ? optional_argument
		                                                  : required_argument;
		longOptions.push_back({option.name, takes, nullptr, kFirstCode + int(i)});
		if (option.letter != 0)
			letters += std::string(1, option.letter) + (takes == required_argument   ? ":"
			                                            : takes == optional_argument ? "::"
			                                                                         : "");
	}
	longOptions.push_back({nullptr, 0, nullptr, 0});

	opterr = 0;
	optind = 0; // from the start, with no state left from an earlier reading
	int code;
	while ((code = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr)) != -1) {
		if (code == '?') {
			error = fill(fWords.unknown, as_written(argv, optopt));
			return false;
		}
		if (code == ':') {
			error = fill(fWords.incomplete, as_written(argv, optopt));
			return false;
		}
		if (value_left_out(argv, optind, optarg, error))
			return false;
		const entry& option =
		    code >= kFirstCode
		        ? fOptions[size_t(code - kFirstCode)]
		        : *std::find_if(fOptions.begin(), fOptions.end(),
		                        [code](const entry& each) { return each.letter == code; });
		if (!Read(option, optarg, error))
			return false;
		if (option.ends)
			break;
	}
	fRest = optind;
	return true;
}
