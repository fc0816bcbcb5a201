#include "SoundFileSource.h"

#include <player/engine/BandAnalyzer.h>
#include <player/engine/WriteAll.h>

#include <TerminalText.h>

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
		write_all(STDERR_FILENO, terminal_text(kept, line_breaks::kept));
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

} // namespace

std::string title_from_path(const std::string& path)
{
	std::string name = path.substr(path.find_last_of('/') + 1);
	const size_t dot = name.find_last_of('.');
	if (dot != std::string::npos && dot > 0)
		name.erase(dot);
	return name;
}

std::unique_ptr<CSoundFileSource> CSoundFileSource::Open(const std::string& path,
                                                         std::string& error)
{
	// libsndfile's own texts for a missing or unreadable file are vague; the system's are not.
	struct stat info;
	if (stat(path.c_str(), &info) != 0) {
		error = std::strerror(errno);
		return nullptr;
	}
	if (S_ISDIR(info.st_mode)) {
		error = std::strerror(EISDIR);
		return nullptr;
	}
	if (S_ISREG(info.st_mode) && info.st_size == 0) {
		error = "it is empty";
		return nullptr;
	}
	if (access(path.c_str(), R_OK) != 0) {
		error = std::strerror(errno);
		return nullptr;
	}

	SF_INFO format{};
	SNDFILE* file = without_decoder_notes([&] { return sf_open(path.c_str(), SFM_READ, &format); });
	if (file == nullptr) {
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
		sf_close(file);
		return nullptr;
	}
	if (format.samplerate < CBandAnalyzer::kMinSampleRate) {
		error = "its sample rate of " + std::to_string(format.samplerate) + " Hz is below the " +
		        std::to_string(CBandAnalyzer::kMinSampleRate) + " Hz the player needs";
		sf_close(file);
		return nullptr;
	}
	// Decoders scale integer data into -1..1 for float reads; keep clipped files in range too.
	sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

	const char* tag = sf_get_string(file, SF_STR_TITLE);
	std::string title = tag != nullptr && tag[0] != '\0' ? tag : title_from_path(path);
	const int64 frames = format.frames > 0 && format.frames < SF_COUNT_MAX ? format.frames : -1;
	return std::unique_ptr<CSoundFileSource>(
	    new CSoundFileSource(file, format.samplerate, format.channels, frames, std::move(title),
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
	const sf_count_t got =
	    without_decoder_notes([&] { return sf_readf_float(fFile, samples, frames); });
	return got > 0 ? got : 0;
}
