// SPDX-License-Identifier: GPL-2.0-or-later

#include "SoundFileSource.h"

#include <player/engine/BandAnalyzer.h>

#include <TerminalText.h>
#include <WriteFully.h>

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libmpg123, which libsndfile decodes MP3 with, writes its own notes about damaged frames
// ("Note: Illegal Audio-MPEG-Header ...") to standard error, and neither library has a switch
// for them. The decoder's calls run with standard error on a memory file; afterwards every line
// but those notes goes on to the real standard error, so nothing else is lost, also not what
// another thread wrote meanwhile.
template <typename Call> auto without_decoder_notes(Call call)
{
	static std::mutex lock;
	static const int notes = memfd_create("decoder-notes", MFD_CLOEXEC);
	std::lock_guard guard(lock);
	const int saved = notes >= 0 ? dup(STDERR_FILENO) : -1;
	if (saved < 0 || dup2(notes, STDERR_FILENO) < 0) {
		if (saved >= 0)
			close(saved);
		return call();
	}
	auto result = call();
	dup2(saved, STDERR_FILENO);
	close(saved);

	struct stat info;
	if (fstat(notes, &info) == 0 && info.st_size > 0) {
		std::string text(size_t(info.st_size), '\0');
		const ssize_t got = pread(notes, text.data(), text.size(), 0);
		text.resize(got > 0 ? size_t(got) : 0);
		std::string kept;
		for (size_t start = 0; start < text.size();) {
			size_t end = text.find('\n', start);
			end = end == std::string::npos ? text.size() : end + 1;
			if (text.compare(start, 6, "Note: ") != 0)
				kept.append(text, start, end - start);
			start = end;
		}
		const std::string safe = terminal_text(kept, line_breaks::kept);
		(void)write_fully(STDERR_FILENO, safe.data(), safe.size());
		ftruncate(notes, 0);
		lseek(notes, 0, SEEK_SET);
	}
	return result;
}

// Whether libmpg123 decodes the file: MP3 files, and MPEG audio inside other containers.
bool decoded_by_mpg123(int format)
{
	switch (format & SF_FORMAT_SUBMASK) {
	case SF_FORMAT_MPEG_LAYER_I:
	case SF_FORMAT_MPEG_LAYER_II:
	case SF_FORMAT_MPEG_LAYER_III:
		return true;
	default:
		return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
	}
}

// A descriptor closed when it goes out of scope.
class COpenFile
{
public:
	explicit COpenFile(int fd) : fFd(fd) {}
	~COpenFile() { close(fFd); }
	COpenFile(const COpenFile&) = delete;
	COpenFile& operator=(const COpenFile&) = delete;

private:
	int fFd;
};

// libsndfile knows some files only by their name's extension (an MP3 stream with junk before
// its first frame, headerless .au or .vox); through a descriptor it has no name. The file
// already open and checked is opened again by a name of that extension: a link to the
// descriptor, so that nothing put in the file's place meanwhile is opened.
SNDFILE* open_by_extension(int fd, const std::string& path, SF_INFO& format)
{
	const std::string leaf = path.substr(path.find_last_of('/') + 1);
	const size_t dot = leaf.find_last_of('.');
	if (dot == std::string::npos)
		return nullptr;
	char folder[] = "/tmp/glowbar-sound-XXXXXX";
	if (mkdtemp(folder) == nullptr)
		return nullptr;
	const std::string link = std::string(folder) + "/sound" + leaf.substr(dot);
	SNDFILE* sound = nullptr;
	if (symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link.c_str()) == 0) {
		sound = sf_open(link.c_str(), SFM_READ, &format);
		unlink(link.c_str());
	}
	rmdir(folder);
	return sound;
}

} // namespace

std::string title_from_path(const std::string& path)
{
	std::string name = path.substr(path.find_last_of('/') + 1);
	const size_t dot = name.find_last_of('.');
	if (dot != std::string::npos && dot > 0)
		name.erase(dot);
	return name;
}

std::string title_from_tags(const char* artist, const char* title, const std::string& path)
{
	const bool hasArtist = artist != nullptr && artist[0] != '\0';
	const bool hasTitle = title != nullptr && title[0] != '\0';
	const std::string name = hasTitle ? title : title_from_path(path);
	// As a media player's "Artist - Title" reaches the LCD when the desktop is followed.
	return hasArtist ? std::string(artist) + " - " + name : name;
}

std::unique_ptr<CSoundFileSource> CSoundFileSource::Open(const std::string& path,
                                                         std::string& error)
{
	// Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; a FIFO or a
	// device is no sound file anyway. libsndfile's own texts for a missing or unreadable file
	// are vague; the system's are not.
	int fd;
	do {
		fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
	} while (fd < 0 && errno == EINTR);
	if (fd < 0) {
		error = std::strerror(errno);
		return nullptr;
	}
	COpenFile file(fd);
	struct stat info;
	if (fstat(fd, &info) != 0) {
		error = std::strerror(errno);
		return nullptr;
	}
	if (S_ISDIR(info.st_mode)) {
		error = std::strerror(EISDIR);
		return nullptr;
	}
	if (!S_ISREG(info.st_mode)) {
		error = "it is not a regular file";
		return nullptr;
	}
	if (info.st_size == 0) {
		error = "it is empty";
		return nullptr;
	}
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

	SF_INFO format{};
	SNDFILE* sound = without_decoder_notes([&] {
		// libsndfile closes the descriptor it is given, also when it cannot read the file.
		const int duplicate = fcntl(fd, F_DUPFD_CLOEXEC, 0);
		SNDFILE* opened =
		    duplicate >= 0 ? sf_open_fd(duplicate, SFM_READ, &format, SF_TRUE) : nullptr;
		if (opened == nullptr && sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT)
			opened = open_by_extension(fd, path, format);
		return opened;
	});
	if (sound == nullptr) {
		// The file is there and readable; beyond its plain format errors, libsndfile's decoders
		// report a file they cannot make sense of as missing.
		const int code = sf_error(nullptr);
		const bool plain = code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
		                   code == SF_ERR_UNSUPPORTED_ENCODING;
		error = plain ? sf_strerror(nullptr) : "it is not a sound file the player can read";
		return nullptr;
	}
	if (format.channels < 1 || format.channels > kMaxChannels) {
		error = "it has " + std::to_string(format.channels) + " channels; the player plays 1 to " +
		        std::to_string(kMaxChannels);
		sf_close(sound);
		return nullptr;
	}
	if (format.samplerate < CBandAnalyzer::kMinSampleRate ||
	    format.samplerate > CBandAnalyzer::kMaxSampleRate) {
		error = "its sample rate of " + std::to_string(format.samplerate) + " Hz is outside the " +
		        std::to_string(CBandAnalyzer::kMinSampleRate) + " to " +
		        std::to_string(CBandAnalyzer::kMaxSampleRate) + " Hz the player plays";
		sf_close(sound);
		return nullptr;
	}
	// Decoders scale integer data into -1..1 for float reads; keep clipped files in range too.
	sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);

	std::string title = title_from_tags(sf_get_string(sound, SF_STR_ARTIST),
	                                    sf_get_string(sound, SF_STR_TITLE), path);
	const int64 frames = format.frames > 0 && format.frames < SF_COUNT_MAX ? format.frames : -1;
	return std::unique_ptr<CSoundFileSource>(
	    new CSoundFileSource(sound, format.samplerate, format.channels, frames, std::move(title),
	                         decoded_by_mpg123(format.format)));
}

CSoundFileSource::CSoundFileSource(SNDFILE* file, int32 sampleRate, int32 channels,
                                   int64 frameCount, std::string title, bool mpeg)
    : fFile(file), fSampleRate(sampleRate), fChannels(channels), fFrameCount(frameCount),
      fTitle(std::move(title)), fMpeg(mpeg)
{
}

CSoundFileSource::~CSoundFileSource()
{
	sf_close(fFile);
}

int64 CSoundFileSource::Read(float* samples, int64 frames)
{
	const auto read = [&] { return sf_readf_float(fFile, samples, frames); };
	const sf_count_t got = fMpeg ? without_decoder_notes(read) : read();
	return got > 0 ? got : 0;
}
