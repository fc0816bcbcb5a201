#include "TerminalMode.h"

#include <unistd.h>

namespace {

void write_text(int fd, const char* text, size_t length)
{
	while (length > 0) {
		const ssize_t done = write(fd, text, length);
		if (done <= 0)
			return;
		text += done;
		length -= size_t(done);
	}
}

constexpr char kHideCursor[] = "\033[?25l";
constexpr char kShowCursor[] = "\033[?25h";

} // namespace

CTerminalMode::CTerminalMode(int input, int output) : fInput(input), fOutput(output)
{
	if (tcgetattr(fInput, &fSaved) != 0)
		return;
	struct termios keys = fSaved;
	keys.c_lflag &= ~tcflag_t(ICANON | ECHO);
	keys.c_cc[VMIN] = 1;
	keys.c_cc[VTIME] = 0;
	fChanged = tcsetattr(fInput, TCSANOW, &keys) == 0;
	write_text(fOutput, kHideCursor, sizeof(kHideCursor) - 1);
}

CTerminalMode::~CTerminalMode()
{
	write_text(fOutput, kShowCursor, sizeof(kShowCursor) - 1);
	if (fChanged)
		tcsetattr(fInput, TCSANOW, &fSaved);
}
