// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Desktop folders of a test's own (XDG data and config, home and system), so that neither the
// user's nor the system's choices count, and a browser that can be made the default for
// "text/html": a script that logs each argument it gets, in brackets, one per line.

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>

#include <filesystem>
#include <fstream>
#include <string>

class CTestBrowser
{
public:
	CTestBrowser() { std::filesystem::create_directories(Root() / "data" / "applications"); }

	void Register() const
	{
		const std::filesystem::path script = Root() / "record-args";
		Write(script, "#!/bin/sh\n{ for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; "
		              "done; echo end; } >> '" +
		                  Log().string() + "'\n");
		std::filesystem::permissions(script, std::filesystem::perms::owner_all);
		Write(Root() / "data" / "applications" / "glowbar-test-browser.desktop",
		      "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + script.string() +
		          " %u\nMimeType=text/html;\n");
		Write(Root() / "config" / "mimeapps.list",
		      "[Default Applications]\ntext/html=glowbar-test-browser.desktop\n");
	}

	// What the browser received, once it has run to its end.
	std::string Arguments() const
	{
		std::string log;
		wait_for([&] {
			log = read_file(Log());
			return log.size() >= 4 && log.compare(log.size() - 4, 4, "end\n") == 0;
		});
		return log;
	}

	// Forgets what the browser received, before it is handed the next page.
	void ClearArguments() const { std::filesystem::remove(Log()); }

	std::filesystem::path Root() const { return fFolder.Path(); }

private:
	std::filesystem::path Log() const { return Root() / "browser.log"; }

	static void Write(const std::filesystem::path& path, const std::string& contents)
	{
		std::ofstream(path) << contents;
	}

	CTemporaryFolder fFolder{kXdgConfig | kXdgDesktop};
};
