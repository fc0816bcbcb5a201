// SPDX-License-Identifier: GPL-2.0-or-later

#include "TrackList.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// Playlists in playlists go no deeper: one that names itself, or its own folder, ends there.
constexpr int kDeepestList = 8;
// A playlist is text a line a file; a larger one is something else.
constexpr size_t kLargestPlaylist = 4 * 1024 * 1024;

std::string lower_case(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(),
	               [](unsigned char c) { return char(std::tolower(c)); });
	return text;
}

std::string extension_of(const std::string& path)
{
	const std::string name = fs::path(path).filename();
	const size_t dot = name.rfind('.');
	return dot == std::string::npos || dot == 0 ? std::string() : lower_case(name.substr(dot + 1));
}

bool is_playlist(const std::string& path)
{
	const std::string extension = extension_of(path);
	return extension == "m3u" || extension == "m3u8";
}

// The extensions of the formats the library reads, and the usual other spellings of them.
const std::set<std::string>& sound_file_extensions()
{
	static const std::set<std::string> extensions = [] {
		std::set<std::string> found = {"ogg", "opus", "aif", "wave", "mp3"};
		int count = 0;
		sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
		for (int i = 0; i < count; i++) {
			SF_FORMAT_INFO info = {};
			info.format = i;
			if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 &&
			    info.extension != nullptr)
				found.insert(lower_case(info.extension));
		}
		// Headerless data is no file to find in a folder: it plays as noise, if at all.
		found.erase("raw");
		return found;
	}();
	return extensions;
}

// "file:///music/a%20b.flac" is "/music/a b.flac"; anything else is no file's address.
bool path_from_file_uri(const std::string& uri, std::string& path)
{
	const std::string_view prefix = "file://";
	if (uri.compare(0, prefix.size(), prefix) != 0)
		return false;
	std::string decoded;
	for (size_t i = prefix.size(); i < uri.size(); i++) {
		if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit((unsigned char)uri[i + 1]) &&
		    std::isxdigit((unsigned char)uri[i + 2])) {
			decoded += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
			i += 2;
		} else
			decoded += uri[i];
	}
	// Only this machine's files: "file://host/..." names another's.
	if (decoded.empty() || decoded[0] != '/')
		return false;
	path = decoded;
	return true;
}

class CExpansion
{
public:
	explicit CExpansion(std::vector<std::string>& problems) : fProblems(problems) {}

	void Add(const std::string& path, int depth);
	std::vector<std::string> fFiles;

private:
	void AddFolder(const std::string& folder);
	void AddPlaylist(const std::string& list, int depth);
	bool ReadPlaylist(const std::string& list, std::string& text);

	std::vector<std::string>& fProblems;
};

void CExpansion::Add(const std::string& path, int depth)
{
	std::error_code error;
	if (fs::is_directory(path, error))
		AddFolder(path);
	else if (is_playlist(path))
		AddPlaylist(path, depth);
	else
		fFiles.push_back(path); // the player says what is wrong with it when it comes to it
}

void CExpansion::AddFolder(const std::string& folder)
{
	std::vector<std::string> found;
	std::error_code error;
	// Symbolic links to folders are not followed: one could lead back up.
	for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
	     entry.increment(error)) {
		const std::string name = entry->path().filename();
		if (name[0] == '.') {
			if (entry->is_directory(error))
				entry.disable_recursion_pending();
			continue;
		}
		if (entry->is_regular_file(error) && has_sound_file_extension(name))
			found.push_back(entry->path());
	}
	if (error) {
		fProblems.push_back("'" + folder + "': " + error.message());
		return;
	}
	if (found.empty()) {
		fProblems.push_back("'" + folder + "' holds no sound files");
		return;
	}
	std::sort(found.begin(), found.end());
	fFiles.insert(fFiles.end(), found.begin(), found.end());
}

bool CExpansion::ReadPlaylist(const std::string& list, std::string& text)
{
	// Without blocking, and a regular file only: a FIFO by that name must not stall the player.
	const int fd = open(list.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	struct stat info;
	if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
	    size_t(info.st_size) > kLargestPlaylist) {
		const int reason = fd < 0 ? errno : 0;
		if (fd >= 0)
			close(fd);
		fProblems.push_back("'" + list +
		                    "': " + (reason != 0 ? strerror(reason) : "not a playlist file"));
		return false;
	}
	text.resize(size_t(info.st_size));
	size_t done = 0;
	while (done < text.size()) {
		const ssize_t got = read(fd, text.data() + done, text.size() - done);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		done += size_t(got);
	}
	text.resize(done);
	close(fd);
	return true;
}

void CExpansion::AddPlaylist(const std::string& list, int depth)
{
	if (depth >= kDeepestList) {
		fProblems.push_back("'" + list + "': playlists within playlists go too deep");
		return;
	}
	std::string text;
	if (!ReadPlaylist(list, text))
		return;
	if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
		text.erase(0, 3);
	const fs::path folder = fs::path(list).parent_path();
	const size_t before = fFiles.size();
	const size_t said = fProblems.size();
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		start = end + 1;
		while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
			line.pop_back();
		const size_t first = line.find_first_not_of(" \t");
		if (first == std::string::npos || line[first] == '#')
			continue;
		line.erase(0, first);
		std::string path = line;
		if (line.find("://") != std::string::npos && !path_from_file_uri(line, path)) {
			fProblems.push_back("'" + list + "' names '" + line + "', which is no file here");
			continue;
		}
		if (path[0] != '/')
			path = (folder / path).string();
		Add(path, depth + 1);
	}
	// Said once: a list whose entries had problems of their own has been spoken for.
	if (fFiles.size() == before && fProblems.size() == said)
		fProblems.push_back("'" + list + "' names nothing to play");
}

} // namespace

bool has_sound_file_extension(const std::string& path)
{
	return sound_file_extensions().count(extension_of(path)) != 0;
}

std::vector<std::string> expand_track_arguments(const std::vector<std::string>& arguments,
                                                std::vector<std::string>& problems)
{
	CExpansion expansion(problems);
	for (const std::string& argument : arguments)
		expansion.Add(argument, 0);
	return expansion.fFiles;
}
