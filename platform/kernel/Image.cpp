// SPDX-License-Identifier: GPL-2.0-or-later
// The images of this process: the executable first, then every shared object the dynamic
// linker has loaded, in its order. The cookie is the position in that list.

#include <OS.h>

#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ImageEntry
{
	std::string path;
	const ElfW(Phdr) * headers;
	ElfW(Half) headerCount;
	ElfW(Addr) base;
};

std::string executable_path()
{
	char path[B_PATH_NAME_LENGTH];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	return length > 0 ? std::string(path, size_t(length)) : std::string();
}

int collect_image(dl_phdr_info* info, size_t, void* data)
{
	auto& images = *static_cast<std::vector<ImageEntry>*>(data);
	// The first entry is the executable, which has no name here. Entries without a path, such
	// as the kernel's vDSO, have no file and are left out.
	std::string path;
	if (images.empty())
		path = executable_path();
	else if (info->dlpi_name != nullptr && std::strchr(info->dlpi_name, '/') != nullptr)
		path = info->dlpi_name;
	else
		return 0;
	images.push_back({path, info->dlpi_phdr, info->dlpi_phnum, info->dlpi_addr});
	return 0;
}

void fill_segments(const ImageEntry& entry, image_info* info)
{
	for (ElfW(Half) i = 0; i < entry.headerCount; i++) {
		const ElfW(Phdr)& header = entry.headers[i];
		if (header.p_type != PT_LOAD)
			continue;
		void* start = reinterpret_cast<void*>(entry.base + header.p_vaddr);
		if ((header.p_flags & PF_X) != 0 && info->text == nullptr) {
			info->text = start;
			info->text_size = int32(header.p_memsz);
		} else if ((header.p_flags & PF_W) != 0 && info->data == nullptr) {
			info->data = start;
			info->data_size = int32(header.p_memsz);
		}
	}
}

} // namespace

team_id current_team()
{
	return getpid();
}

status_t get_next_image_info(team_id team, int32* cookie, image_info* info)
{
	if (cookie == nullptr || info == nullptr || *cookie < 0)
		return B_BAD_VALUE;
	if (team != 0 && team != current_team())
		return B_BAD_TEAM_ID;

	std::vector<ImageEntry> images;
	dl_iterate_phdr(collect_image, &images);
	// A path too long for the record is passed over rather than handed out cut short.
	while (size_t(*cookie) < images.size() &&
	       images[size_t(*cookie)].path.size() >= sizeof(info->name))
		(*cookie)++;
	if (size_t(*cookie) >= images.size())
		return B_ENTRY_NOT_FOUND;

	const ImageEntry& entry = images[size_t(*cookie)];
	*info = image_info{};
	info->id = *cookie + 1;
	info->type = *cookie == 0 ? B_APP_IMAGE : B_LIBRARY_IMAGE;
	std::memcpy(info->name, entry.path.c_str(), entry.path.size() + 1);
	fill_segments(entry, info);
	(*cookie)++;
	return B_OK;
}
