// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds the desktop follower's table of media players the message bodies that any program on
// the session bus could send. Each line of the input is one message, its body in GLib's text
// form for values:
//   owner BODY            NameOwnerChanged from the bus
//   changed SENDER BODY   PropertiesChanged from the unique name SENDER
//   read NAME BODY        the answer to reading the properties of the player NAME
// GLib's critical warnings are made fatal: a body read as a type it does not have is a finding.

#include <player/desktop/MprisPlayers.h>

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what)
{
	std::fprintf(stderr, "mpris_players: %s\n", what.c_str());
	std::abort();
}

// The body parsed from the rest of the line, a reference of the caller's (GLib's parser returns
// it non-floating); NULL when it is not a value.
GVariant* parse_body(std::istringstream& line)
{
	std::string text;
	std::getline(line >> std::ws, text);
	// GLib's parser takes only UTF-8 text, as every body that comes over the bus is.
	if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr))
		return nullptr;
	return g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool criticalsAreFatal = [] {
		g_log_set_always_fatal(
		    GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_FATAL_MASK));
		return true;
	}();
	(void)criticalsAreFatal;

	CMprisPlayers* table = nullptr;
	CMprisPlayers players("", [&table](const std::string& name, const std::string&) {
		if (!table->Wanted(name))
			fail("asked to read the properties of " + name + ", which is no player");
	});
	table = &players;

	std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
	for (std::string text; std::getline(input, text);) {
		std::istringstream line(text);
		std::string operation, name;
		line >> operation;
		if (operation == "changed" || operation == "read")
			line >> name;
		GVariant* body = parse_body(line);
		if (body == nullptr)
			continue;
		if (operation == "owner")
			players.OwnerChanged(body);
		else if (operation == "changed")
			players.PropertiesChanged(name, body);
		else if (operation == "read")
			players.PropertiesRead(name, body);
		g_variant_unref(body);

		const CMprisPlayers::Choice choice = players.Chosen();
		if (!choice.name.empty() && !players.Wanted(choice.name))
			fail("the title comes from " + choice.name + ", which is no player");
		if (!g_utf8_validate(choice.title.data(), gssize(choice.title.size()), nullptr))
			fail("a title that is not UTF-8");
	}
	return 0;
}
