// SPDX-License-Identifier: GPL-2.0-or-later
// One way to declare an option: how each kind is read, how a mistake is worded, and the rules
// more than one program shares.

#include <cmdline/OptionParser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declares a set of options, parses argument lists with them and compares the stored values, the
// leftover arguments and the wording of mistakes. declare() ties a COptionParser to the fields of
// a read_options, and parse() calls Parse() before it asks Rest() where the leftovers begin. The
// values are written into the fields during Parse(), so a read_options must outlive its parser.
struct read_options
{
	bool quiet = false;
	bool help = false;
	bool emulate = false;
	int32 columns = 0;
	int32 rows = 0;
	std::string title;
	std::string name;
	double seconds = 0;
};

// Parses `arguments` after a program name; the arguments left over come back in `rest`.
bool parse(COptionParser& line, std::vector<std::string> arguments, std::string& error,
           std::vector<std::string>* rest = nullptr)
{
	arguments.insert(arguments.begin(), "program");
	std::vector<char*> argv;
	// The pointers lead into the strings of `arguments`, which must therefore not be changed or
	// resized from here on.
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	// Ends the array as main()'s argv does; it is not part of the count passed to Parse().
	argv.push_back(nullptr);
	const bool ok = line.Parse(int(arguments.size()), argv.data(), error);
	// The leftovers are read as one run from Rest() to the end, even when options stood between
	// them in the input: Parse() gathers them at the end of argv.
	if (rest != nullptr)
		for (int i = line.Rest(); i < int(arguments.size()); i++)
			rest->push_back(argv[i]);
	return ok;
}

COptionParser declare(read_options& options,
                      COptionParser::placement where = COptionParser::kAnywhere)
{
	// Letter() and Ends() apply to the option declared just before them, so here -h stands for
	// --help and stops the reading of options. Moving them in the chain would give them to another
	// option.
	COptionParser line(where);
	line.Flag("quiet", options.quiet)
	    .Flag("help", options.help)
	    .Letter('h')
	    .Ends()
	    .OptionalValue("emulate", options.emulate, display_size_rule(options.columns, options.rows))
	    .Text("title", options.title)
	    .Value("name", name_rule(options.name), "{option} needs {takes}")
	    .Value("seconds", seconds_rule(options.seconds));
	return line;
}

} // namespace

TEST(OptionParserTest, ReadsEachKindOfOptionAndLeavesTheOtherArguments)
{
	read_options options;
	COptionParser line = declare(options);
	std::string error;
	std::vector<std::string> rest;
	// "--sec" is enough for --seconds, since no other declared name begins so. The "--" ends the
	// options and is dropped, which leaves the second "--quiet" as a plain argument.
	ASSERT_TRUE(parse(line,
	                  {"a.wav", "--quiet", "--emulate=20x4", "--title", "", "--name=x", "b.wav",
	                   "--sec", "2.5", "--", "--quiet"},
	                  error, &rest))
	    << error;
	EXPECT_TRUE(options.quiet);
	EXPECT_TRUE(options.emulate);
	EXPECT_EQ(options.columns, 20);
	EXPECT_EQ(options.rows, 4);
	EXPECT_EQ(options.title, "");
	EXPECT_EQ(options.name, "x");
	EXPECT_EQ(options.seconds, 2.5);
	EXPECT_EQ(rest, (std::vector<std::string>{"a.wav", "b.wav", "--quiet"}));
}

TEST(OptionParserTest, MistakesAreWordedAsTheProgramWordsThem)
{
	struct Case
	{
		std::vector<std::string> arguments;
		const char* mistake;
	};
	// A value that is missing is not taken from a following option: "--title" before "--quiet" is
	// a mistake. An option is quoted as it was typed, so "--tit" is not spelled out in the
	// message.
	const Case cases[] = {
	    {{"--bogus"}, "unknown option '--bogus'"},
	    {{"-x"}, "unknown option '-x'"},
	    {{"--quiet=yes"}, "unknown option '--quiet=yes'"},
	    {{"--title"}, "option '--title' needs a value"},
	    {{"--title", "--quiet"}, "option '--title' needs a value"},
	    {{"--tit", "-h"}, "option '--tit' needs a value"},
	    {{"--emulate=41x2"}, "--emulate takes COLSxROWS, 1-40 columns by 1-4 rows"},
	    {{"--name", ""}, "--name needs a name"},
	    {{"--seconds", "0"}, "--seconds takes a number of seconds above 0"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.arguments[0]);
		read_options options;
		COptionParser line = declare(options);
		std::string error;
		EXPECT_FALSE(parse(line, test.arguments, error));
		EXPECT_EQ(error, test.mistake);
	}

	// The wordings are, in order, for an unknown option, a missing value and a refused value.
	// {option} is filled in with its dashes.
	COptionParser::wording words = {"no '{option}'", "'{option}' alone",
	                                "{option}: not '{value}' but {takes}"};
	double seconds = 0;
	COptionParser line(COptionParser::kAnywhere, words);
	line.Value("seconds", seconds_rule(seconds));
	std::string error;
	// "-1" is taken as the value and refused by the rule, not read as an option. The parser is
	// used again for the next two mistakes, and each replaces the text in `error`.
	EXPECT_FALSE(parse(line, {"--seconds", "-1"}, error));
	EXPECT_EQ(error, "--seconds: not '-1' but a number of seconds above 0");
	EXPECT_FALSE(parse(line, {"--seconds"}, error));
	EXPECT_EQ(error, "'--seconds' alone");
	EXPECT_FALSE(parse(line, {"--bogus"}, error));
	EXPECT_EQ(error, "no '--bogus'");
}

TEST(OptionParserTest, AnOptionThatEndsTheOptionsLeavesWhatFollowsUnread)
{
	read_options options;
	COptionParser line = declare(options, COptionParser::kFirst);
	std::string error;
	std::vector<std::string> rest;
	ASSERT_TRUE(parse(line, {"--quiet", "-h", "--bogus", "x"}, error, &rest));
	EXPECT_TRUE(options.help);
	EXPECT_EQ(rest, (std::vector<std::string>{"--bogus", "x"}));

	// With the options first, the first other argument ends them too.
	read_options later;
	// A parser of its own with its own fields, so that --quiet from the first run cannot show up
	// in this one.
	COptionParser first = declare(later, COptionParser::kFirst);
	rest.clear();
	ASSERT_TRUE(parse(first, {"x", "--quiet"}, error, &rest));
	EXPECT_FALSE(later.quiet);
	EXPECT_EQ(rest, (std::vector<std::string>{"x", "--quiet"}));
}

TEST(OptionParserTest, SecondsAreOneRuleForEveryProgram)
{
	struct Case
	{
		const char* text;
		bool kept;
	};
	// The upper limit lies between 1e9, which is kept, and 1e10, which is not. A number followed
	// by other text, as in "3s", is refused as a whole.
	const Case cases[] = {{"2.5", true}, {"1e9", true},  {"0.001", true}, {"0", false},
	                      {"-1", false}, {"inf", false}, {"nan", false},  {"1e10", false},
	                      {"", false},   {"3s", false},  {"abc", false}};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.text);
		// No accepted text gives -1, so finding it unchanged shows that nothing was stored.
		double seconds = -1;
		EXPECT_EQ(read_seconds(test.text, seconds), test.kept);
		if (!test.kept) {
			EXPECT_EQ(seconds, -1) << "a refused value is not stored";
		}
	}
	bigtime_t microseconds = 0;
	std::string refusal;
	// With a bigtime_t as its target the same rule stores microseconds: 1.5 s becomes 1500000.
	ASSERT_TRUE(seconds_rule(microseconds).read("1.5", refusal));
	EXPECT_EQ(microseconds, 1500000);
}
