// SPDX-License-Identifier: GPL-2.0-or-later

#include <MimeType.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

// The desktop's default applications come from the XDG data and config folders; the test sets
// up its own, with one application that handles a made-up type.
TEST(MimeTypeTest, PreferredAppIsTheDesktopDefault)
{
	CTemporaryFolder root{kXdgConfig | kXdgDesktop};
	ASSERT_EQ(mkdir((root / "data/applications").c_str(), 0700), 0);
	std::ofstream(root / "data/applications/glowbar-viewer.desktop")
	    << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %u\n"
	       "MimeType=text/x-glowbar-page;\n";
	std::ofstream(root / "config/mimeapps.list")
	    << "[Default Applications]\ntext/x-glowbar-page=glowbar-viewer.desktop\n";
	CScopedEnvironment desktop("XDG_CURRENT_DESKTOP", nullptr);

	char signature[B_MIME_TYPE_LENGTH] = "";
	BMimeType page("text/x-glowbar-page");
	ASSERT_EQ(page.InitCheck(), B_OK);
	EXPECT_EQ(page.GetPreferredApp(signature, B_OPEN), B_OK);
	EXPECT_STREQ(signature, "glowbar-viewer.desktop");

	BMimeType nobody("application/x-glowbar-nobody");
	EXPECT_EQ(nobody.GetPreferredApp(signature), B_LAUNCH_FAILED_NO_PREFERRED_APP);
}

TEST(MimeTypeTest, OnlyWellFormedTypesAreAccepted)
{
	struct Case
	{
		const char* type;
		bool valid;
	};
	const Case cases[] = {
	    {"text/html", true}, {"application/x-vnd.Vandrel-KvAmp", true},
	    {"text", false},     {"/html", false},
	    {"text/", false},    {"text/ht ml", false},
	    {nullptr, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type != nullptr ? c.type : "(null)");
		BMimeType type(c.type);
		EXPECT_EQ(type.InitCheck() == B_OK, c.valid);
		EXPECT_EQ(BMimeType::IsValid(c.type), c.valid);
	}
	char signature[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(BMimeType().GetPreferredApp(signature), B_NO_INIT);
}
