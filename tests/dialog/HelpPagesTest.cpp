// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/dialog/HelpPages.h>

#include <tests/harness/TestBrowser.h>

#include <Application.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every test starts from the same process state, whatever ran before it: its own desktop
// folders (which GIO follows) and no launcher image left loaded by another test.
class HelpPagesTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fApplication = std::make_unique<BApplication>("application/x-vnd.Glowbar-HelpPagesTest");
	}
	void TearDown() override
	{
		for (void* image : fImages)
			EXPECT_EQ(dlclose(image), 0) << dlerror();
		fApplication.reset();
	}

	// A copy of the test image at `path`, loaded as the launcher loads its add-ons.
	void LoadImage(const fs::path& path)
	{
		fs::create_directories(path.parent_path());
		fs::copy_file(RUNBOARD_IMAGE_PATH, path, fs::copy_options::overwrite_existing);
		void* image = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
		ASSERT_NE(image, nullptr) << path << ": " << dlerror();
		fImages.push_back(image);
	}

	CTestBrowser fBrowser;
	std::unique_ptr<BApplication> fApplication;
	std::vector<void*> fImages;
};

// The desktop gives a local page to the browser as its path: the file:// URL that show_help
// builds is what becomes that path.
std::string received_page(const fs::path& page)
{
	return "[" + page.string() + "]\nend\n";
}

fs::path executable_folder()
{
	return fs::read_symlink("/proc/self/exe").parent_path();
}

} // namespace

TEST_F(HelpPagesTest, PreferredBrowserIsTheDesktopDefaultForHtml)
{
	fBrowser.Register();
	EXPECT_EQ(BString("glowbar-test-browser.desktop"), get_preferred_browser());
}

TEST_F(HelpPagesTest, OpenUrlHandsTheUrlToTheBrowserOnceAndUnescaped)
{
	fBrowser.Register();
	// Nothing in it may reach a shell: spaces, quotes, substitutions stay as they are.
	const char* url = "http://example.com/a page?q=\"it's\" & $HOME; `id` $(id)";
	testing::internal::CaptureStderr();
	open_url(url);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(fBrowser.Arguments(), "[" + std::string(url) + "]\nend\n");
}

TEST_F(HelpPagesTest, OpenUrlWithoutABrowserShowsTheOpenBrowserAlert)
{
	EXPECT_EQ(BString(""), get_preferred_browser());
	testing::internal::CaptureStderr();
	open_url("http://example.com/");
	const std::string alert = testing::internal::GetCapturedStderr();
	EXPECT_NE(alert.find("OpenBrowser"), std::string::npos) << alert;
	EXPECT_NE(alert.find("Can't open default browser\nReason: "), std::string::npos) << alert;
}

TEST_F(HelpPagesTest, AppDirIsTheExecutablesFolderWithoutARunboardImage)
{
	// Names that only resemble the launcher's do not count.
	LoadImage(fBrowser.Root() / "lower" / "runboard");
	LoadImage(fBrowser.Root() / "longer" / "Runboards");
	LoadImage(fBrowser.Root() / "suffixed" / "Runboard.so");

	const BPath folder = get_app_dir();
	ASSERT_EQ(folder.InitCheck(), B_OK);
	EXPECT_EQ(fs::path(folder.Path()), executable_folder());
}

TEST_F(HelpPagesTest, HelpPagesComeFromTheFolderOfTheRunboardImage)
{
	// Characters a URL gives meaning to are only part of the folder's name.
	const fs::path launcher = fBrowser.Root() / "Run %41 #1 ?Board" / "Runboard";
	LoadImage(launcher);

	const BPath folder = get_app_dir();
	ASSERT_EQ(folder.InitCheck(), B_OK);
	EXPECT_EQ(fs::path(folder.Path()), launcher.parent_path());

	fBrowser.Register();
	show_help("guide/start.html");
	EXPECT_EQ(fBrowser.Arguments(), received_page(launcher.parent_path() / "doc/guide/start.html"));
}

TEST_F(HelpPagesTest, HelpPagesAreInstalledBesideTheProgram)
{
	const fs::path doc = executable_folder() / "doc";
	for (const char* page : {"index.html", "connecting.html", "port.html", "permissions.html",
	                         "sizes.html", "title.html"}) {
		const std::string html = read_file(doc / page);
		EXPECT_NE(html.find("<title>"), std::string::npos) << page;
		EXPECT_NE(html.find("</html>"), std::string::npos) << page;
	}
	EXPECT_NE(read_file(doc / "permissions.html").find("dialout"), std::string::npos);

	fBrowser.Register();
	show_help("index.html");
	EXPECT_EQ(fBrowser.Arguments(), received_page(doc / "index.html"));
}

TEST_F(HelpPagesTest, InstalledProgramTakesItsPagesFromTheDataFolderUnlessDocHasThem)
{
	// An installed tree: the program in bin/, its pages where the install puts them.
	const fs::path bin = fBrowser.Root() / "a prefix" / "bin";
	LoadImage(bin / "Runboard");
	const fs::path installed = (bin / GLOWBAR_INSTALLED_HELP_FOLDER).lexically_normal();
	fs::create_directories(installed);
	std::ofstream(installed / "port.html") << "<html></html>";
	fBrowser.Register();

	show_help("port.html");
	EXPECT_EQ(fBrowser.Arguments(), received_page(installed / "port.html"));

	// A page in neither place is still asked for below "doc", so the browser names it.
	fBrowser.ClearArguments();
	show_help("missing.html");
	EXPECT_EQ(fBrowser.Arguments(), received_page(bin / "doc" / "missing.html"));

	// The "doc" folder beside the program comes first.
	fs::create_directories(bin / "doc");
	std::ofstream(bin / "doc" / "port.html") << "<html></html>";
	fBrowser.ClearArguments();
	show_help("port.html");
	EXPECT_EQ(fBrowser.Arguments(), received_page(bin / "doc" / "port.html"));
}
