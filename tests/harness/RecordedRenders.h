// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What the recorder add-on (vis_Recorder.so) logged of the player's stereo frames: one line a
// frame, "render 2 ..." ending in the frame's loudest bands.

#include <tests/harness/TextFile.h>

#include <string>
#include <vector>

inline std::vector<std::string> recorded_stereo_renders(const std::string& log)
{
	std::vector<std::string> found;
	for (const std::string& call : lines_of(read_file(log)))
		if (call.rfind("render 2 ", 0) == 0)
			found.push_back(call);
	return found;
}

// Whether a render after the first `from` ends in these loudest bands (" 20 45").
inline bool a_render_ends_in(const std::vector<std::string>& renders, const std::string& bands,
                             size_t from)
{
	for (size_t i = from; i < renders.size(); i++)
		if (renders[i].size() > bands.size() &&
		    renders[i].compare(renders[i].size() - bands.size(), bands.size(), bands) == 0)
			return true;
	return false;
}
