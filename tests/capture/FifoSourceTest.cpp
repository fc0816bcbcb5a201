// SPDX-License-Identifier: GPL-2.0-or-later
// CFifoSource on real named pipes, with writers that come late, stop, come back, never come or
// write as fast as they can.

#include <player/capture/FifoSource.h>

#include <tests/harness/PcmWriter.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

constexpr int32 kRate = 48000;
// The player's hop: a sixtieth of a second.
constexpr int64 kHop = kRate / 60;

class FifoSourceTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// A writer whose reader went away gets EPIPE instead of being killed.
		signal(SIGPIPE, SIG_IGN);
		ASSERT_EQ(mkfifo(fPath.c_str(), 0600), 0);
		fFormat.rate = kRate;
		std::string error;
		fSource = CFifoSource::Open(fPath, fFormat, error);
		ASSERT_NE(fSource, nullptr) << error;
	}

	// Reads a hop; its loudest sample.
	float ReadLoudness()
	{
		std::vector<float> samples(size_t(kHop) * 2, 1.0f);
		EXPECT_EQ(fSource->Read(samples.data(), kHop), kHop);
		float loudest = 0;
		for (float sample : samples)
			loudest = std::max(loudest, std::abs(sample));
		return loudest;
	}
	bool HearsSound()
	{
		return wait_for([this] { return ReadLoudness() > 0.25f; }, kGenerousTimeout, 0);
	}
	bool HearsSilence()
	{
		return wait_for([this] { return ReadLoudness() == 0.0f; }, kGenerousTimeout, 0);
	}

	CTemporaryFolder fFolder;
	const std::string fPath = fFolder / "sound.fifo";
	pcm_format fFormat;
	std::unique_ptr<CFifoSource> fSource;
};

} // namespace

TEST_F(FifoSourceTest, NobodyWritingGivesSilenceAtTheClocksPace)
{
	const bigtime_t start = system_time();
	for (int i = 0; i < 30; i++)
		EXPECT_EQ(ReadLoudness(), 0.0f);
	// Thirty hops are half a second; a source that spun would be done at once.
	EXPECT_GE(system_time() - start, 400000);
}

TEST_F(FifoSourceTest, AWriterThatComesLateStopsAndComesBackIsHeardEachTime)
{
	EXPECT_EQ(ReadLoudness(), 0.0f);
	auto writer = std::make_unique<CPcmWriter>(fPath, kRate, 440.0);
	EXPECT_TRUE(HearsSound());
	writer.reset();
	EXPECT_TRUE(HearsSilence());
	// Hung up: a source that kept the old descriptor would see the hang-up for ever and spin.
	const bigtime_t start = system_time();
	for (int i = 0; i < 30; i++)
		EXPECT_EQ(ReadLoudness(), 0.0f);
	EXPECT_GE(system_time() - start, 400000);

	writer = std::make_unique<CPcmWriter>(fPath, kRate, 440.0);
	EXPECT_TRUE(HearsSound());
	// A writer that stays but sends nothing: silence too.
	writer->SetTone(0);
	EXPECT_TRUE(HearsSilence());
	writer->SetTone(440.0);
	EXPECT_TRUE(HearsSound());
}

TEST_F(FifoSourceTest, ABurstIsTakenAsItComesAndOnlyItsNewestSoundIsRead)
{
	// Ten megabytes of one level as fast as the pipe takes them, then a little of another.
	std::thread reader;
	std::atomic<bool> burstDone = false;
	std::atomic<int64> oldHopsAfterBurst = 0;
	std::atomic<bool> heardNewest = false;
	reader = std::thread([&] {
		std::vector<float> samples(size_t(kHop) * 2);
		while (!heardNewest) {
			fSource->Read(samples.data(), kHop);
			if (samples[0] < -0.4f)
				heardNewest = true;
			else if (burstDone && samples[0] > 0.4f)
				oldHopsAfterBurst++;
		}
	});
	const int pipe = open(fPath.c_str(), O_WRONLY | O_CLOEXEC);
	ASSERT_GE(pipe, 0);
	const std::vector<int16> old(65536, 16000), newest(size_t(kRate) / 5 * 2, -16000);
	const bigtime_t start = system_time();
	for (size_t written = 0; written < 10u << 20; written += old.size() * 2)
		ASSERT_EQ(write(pipe, old.data(), old.size() * 2), ssize_t(old.size() * 2));
	burstDone = true;
	ASSERT_EQ(write(pipe, newest.data(), newest.size() * 2), ssize_t(newest.size() * 2));
	const bigtime_t took = system_time() - start;
	EXPECT_TRUE(wait_for([&] { return heardNewest.load(); }));
	close(pipe);
	reader.join();
	// Ten megabytes are a minute of sound; the reader took them in far less.
	EXPECT_LT(took, 30000000);
	// What was left of the burst once it ended is at most what the source keeps (a tenth of a
	// second: six hops) and what the pipe held.
	EXPECT_LE(oldHopsAfterBurst, 6 + 65536 / 4 / kHop + 1);
}

TEST_F(FifoSourceTest, AFifoThatIsNotThereYetIsHeardOnceItIsMade)
{
	const std::string later = fFolder / "later.fifo";
	std::string error;
	std::unique_ptr<CFifoSource> source = CFifoSource::Open(later, fFormat, error);
	ASSERT_NE(source, nullptr) << error;
	ASSERT_EQ(mkfifo(later.c_str(), 0600), 0);
	CPcmWriter writer(later, kRate, 440.0);
	std::vector<float> samples(size_t(kHop) * 2);
	EXPECT_TRUE(wait_for(
	    [&] {
		    source->Read(samples.data(), kHop);
		    return std::abs(samples[0]) + std::abs(samples[100]) > 0.01f;
	    },
	    kGenerousTimeout, 0));
}

TEST(FifoSourceOpenTest, RefusesWhatIsNoFifo)
{
	CTemporaryFolder folder;
	std::ofstream(folder / "file.raw") << "not a pipe";
	std::filesystem::create_symlink(folder / "file.raw", folder / "link");
	std::filesystem::create_directory(folder / "folder");
	const struct
	{
		std::string path;
		const char* kind;
	} cases[] = {
	    {folder / "file.raw", "a regular file"},
	    {folder / "link", "a regular file"},
	    {"/dev/null", "a device"},
	    {folder / "folder", "a folder"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.path);
		std::string error;
		EXPECT_EQ(CFifoSource::Open(test.path, pcm_format(), error), nullptr);
		EXPECT_NE(error.find("is no FIFO but " + std::string(test.kind)), std::string::npos)
		    << error;
	}
}
