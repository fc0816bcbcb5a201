// SPDX-License-Identifier: GPL-2.0-or-later

#include <player/engine/TrackList.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds small trees of sound files, folders and playlists in a temporary folder and checks which
// paths expand_track_arguments returns, in which order, and what it says about arguments that give
// nothing. File and Text create the tree; Expand runs the expansion and leaves the messages in
// fProblems. Expand clears them first, so a test has to check them before it calls Expand again.
class TrackListTest : public testing::Test
{
protected:
	// An empty file: the list is made from names, nothing is decoded.
	std::string File(const std::string& name)
	{
		const std::string path = fRoot / name;
		// A name may hold folders, as "album/CD2/01 c.ogg" does. A stream creates no folders, so
		// without this the file would silently be missing.
		fs::create_directories(fs::path(path).parent_path());
		std::ofstream(path) << "";
		return path;
	}
	std::string Text(const std::string& name, const std::string& text)
	{
		const std::string path = File(name);
		// File has already made the folders and an empty file; opening it again replaces its
		// contents.
		std::ofstream(path, std::ios::binary) << text;
		return path;
	}
	std::vector<std::string> Expand(const std::vector<std::string>& arguments)
	{
		fProblems.clear();
		return expand_track_arguments(arguments, fProblems);
	}

	CTemporaryFolder fRoot;
	std::vector<std::string> fProblems;
};

} // namespace

TEST_F(TrackListTest, AFolderPlaysItsSoundFilesInNameOrderWithItsFolders)
{
	// Hidden names, a file in a hidden folder, a picture, a text and raw data must all be left
	// out. "01 a.FLAC" shows that the case of the extension does not matter.
	for (const char* name : {"album/02 b.wav", "album/01 a.FLAC", "album/cover.jpg",
	                         "album/notes.txt", "album/.hidden.wav", "album/.trash/x.wav",
	                         "album/10 later.mp3", "album/CD2/01 c.ogg", "album/data.raw"})
		File(name);
	const std::string album = fRoot / "album";
	EXPECT_EQ(Expand({album}),
	          (std::vector<std::string>{album + "/01 a.FLAC", album + "/02 b.wav",
	                                    album + "/10 later.mp3", album + "/CD2/01 c.ogg"}));
	EXPECT_TRUE(fProblems.empty());

	// A file given by itself plays whatever its name, in the place it was given.
	const std::string single = File("single.bin");
	EXPECT_EQ(Expand({single, album + "/CD2"}),
	          (std::vector<std::string>{single, album + "/CD2/01 c.ogg"}));

	fs::create_directories(fRoot / "empty");
	EXPECT_TRUE(Expand({fRoot / "empty"}).empty());
	EXPECT_EQ(fProblems,
	          std::vector<std::string>{"'" + (fRoot / "empty") + "' holds no sound files"});
}

TEST_F(TrackListTest, APlaylistPlaysItsEntriesInItsOrder)
{
	const std::string a = File("music/a.wav");
	const std::string b = File("music/b b.flac");
	File("music/disc/c.ogg");
	Text("lists/more.m3u", "../music/a.wav\n");
	// The entries go through the forms a playlist can hold: a byte order mark before the first
	// comment, CRLF line ends, spaces around a name, an empty line, an absolute path, a file URL
	// with %20 for a space, a stream, a folder, and another playlist on a last line without a line
	// end.
	const std::string list = Text("lists/mix.m3u8", "\xEF\xBB\xBF#EXTM3U\r\n"
	                                                "#EXTINF:123,Someone - Something\r\n"
	                                                "  ../music/b b.flac  \r\n"
	                                                "\r\n" +
	                                                    a +
	                                                    "\r\n"
	                                                    "file://" +
	                                                    fs::path(b).parent_path().string() +
	                                                    "/b%20b.flac\r\n"
	                                                    "http://radio.example/stream\r\n"
	                                                    "../music/disc\r\n"
	                                                    "more.m3u");
	// A relative entry is joined to the folder of the list that names it and keeps its "..", so
	// the entry in more.m3u becomes lists/../music/a.wav. The absolute path and the URL come back
	// as a and b. Both files are played twice, as repeated entries are kept.
	EXPECT_EQ(Expand({list}), (std::vector<std::string>{fRoot / "lists/../music/b b.flac", a, b,
	                                                    fRoot / "lists/../music/disc/c.ogg",
	                                                    fRoot / "lists/../music/a.wav"}));
	// The stream costs one message and does not stop the entries after it.
	EXPECT_EQ(fProblems, std::vector<std::string>{"'" + list +
	                                              "' names 'http://radio.example/stream', which is "
	                                              "no file here"});
}

TEST_F(TrackListTest, PlaylistsThatCannotBeReadOrNameThemselvesAreSaid)
{
	// The list names itself, so without a limit on depth the expansion would not end.
	const std::string loop = Text("loop.m3u", "loop.m3u\n");
	EXPECT_TRUE(Expand({loop}).empty());
	EXPECT_EQ(fProblems,
	          std::vector<std::string>{"'" + loop + "': playlists within playlists go too deep"});

	const std::string missing = fRoot / "missing.m3u";
	EXPECT_TRUE(Expand({missing}).empty());
	EXPECT_EQ(fProblems, std::vector<std::string>{"'" + missing + "': No such file or directory"});

	// A FIFO in a playlist's place is not waited for.
	const std::string fifo = fRoot / "fifo.m3u";
	// A plain open of a FIFO for reading blocks until a writer comes, and here none does.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	EXPECT_TRUE(Expand({fifo}).empty());
	EXPECT_EQ(fProblems, std::vector<std::string>{"'" + fifo + "': not a playlist file"});

	// Both lines start with #, so the list can be read but gives no entry.
	const std::string comments = Text("comments.m3u", "#EXTM3U\n# nothing else\n");
	EXPECT_TRUE(Expand({comments}).empty());
	EXPECT_EQ(fProblems, std::vector<std::string>{"'" + comments + "' names nothing to play"});
}
