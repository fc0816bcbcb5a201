// SPDX-License-Identifier: GPL-2.0-or-later

#include <OS.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<image_info> all_images(team_id team = 0)
{
	std::vector<image_info> images;
	image_info info;
	int32 cookie = 0;
	while (get_next_image_info(team, &cookie, &info) == B_OK)
		images.push_back(info);
	return images;
}

} // namespace

TEST(ImageTest, ListStartsWithTheExecutable)
{
	char executable[PATH_MAX];
	ASSERT_NE(realpath("/proc/self/exe", executable), nullptr);

	std::vector<image_info> images = all_images(current_team());
	ASSERT_FALSE(images.empty());
	EXPECT_EQ(images[0].type, B_APP_IMAGE);
	EXPECT_STREQ(images[0].name, executable);
	EXPECT_NE(images[0].text, nullptr);
	EXPECT_GT(images[0].text_size, 0);
}

TEST(ImageTest, ListHoldsALoadedSharedObjectByPath)
{
	void* probe = dlopen(IMAGE_PROBE_PATH, RTLD_NOW);
	ASSERT_NE(probe, nullptr) << dlerror();
	auto answer = reinterpret_cast<int (*)()>(dlsym(probe, "image_probe_answer"));
	ASSERT_NE(answer, nullptr);
	EXPECT_EQ(answer(), 42);

	int found = 0;
	for (const image_info& image : all_images()) {
		EXPECT_EQ(image.name[0], '/') << image.name;
		if (std::string(image.name) == IMAGE_PROBE_PATH) {
			found++;
			EXPECT_EQ(image.type, B_LIBRARY_IMAGE);
			EXPECT_NE(image.text, nullptr);
		}
	}
	EXPECT_EQ(found, 1);
	dlclose(probe);
}

TEST(ImageTest, OtherTeamsAndBadArgumentsAreRefused)
{
	image_info info;
	int32 cookie = 0;
	EXPECT_EQ(get_next_image_info(current_team() + 1, &cookie, &info), B_BAD_TEAM_ID);
	EXPECT_EQ(get_next_image_info(0, nullptr, &info), B_BAD_VALUE);
	cookie = -1;
	EXPECT_EQ(get_next_image_info(0, &cookie, &info), B_BAD_VALUE);
	cookie = INT32_MAX;
	EXPECT_EQ(get_next_image_info(0, &cookie, &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(current_team(), getpid());
}
