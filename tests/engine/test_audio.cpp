// Audio: silent and safe without a device, with its bookkeeping intact; and the real
// mixer path on SDL's dummy audio driver when there is one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "eng/Audio.h"
#include "eng/FileUtils.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A short 16-bit mono tone as a WAV file.
void writeWav(const fs::path& file, double seconds) {
    const uint32_t rate = 22050;
    // The cast drops the fraction: 0.05 s gives 1102 samples (22050 * 0.05 = 1102.5) and 5 s gives
    // 110250.
    const uint32_t n = uint32_t(rate * seconds);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // A RIFF size leaves out the eight bytes up to and including itself: 36 bytes of header still
    // follow, then two bytes per sample. For 1102 samples that is 36 + 2204 = 2240.
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    // The format block, in the order WAV readers expect: its length, PCM, one channel, samples per
    // second, bytes per second, bytes per sample frame, bits per sample. Changing the sample width
    // means changing the last three together with the `n * 2` sizes.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    // An amplitude of 8000 stays well inside the 16-bit range, and the cast to unsigned keeps the
    // bit pattern of negative samples.
    for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

// Audio and FileUtils are shared by the whole process, so each test starts from a shut-down Audio
// that sees just this folder, and puts the search paths back afterwards.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        root = fs::temp_directory_path() / ("eng_audio_" + std::to_string(::getpid()));
        fs::create_directories(root / "sounds");
        writeWav(root / "sounds" / "beep.wav", 0.05);
        // Long enough that a loop or the music does not run out while a test is looking at it.
        writeWav(root / "sounds" / "long.wav", 5);
        saved = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({root.string()});
        audio = Audio::getInstance();
        audio->shutdown();
    }
    void TearDown() override {
        audio->shutdown();
        FileUtils::getInstance()->setSearchPaths(saved);
        fs::remove_all(root);
    }
    fs::path root;
    std::vector<std::string> saved;
    Audio* audio = nullptr;
};

TEST_F(AudioTest, ASoundFoundOnceFollowsTheSearchPaths) {
    // A sound many buildings play is looked for on disk once; other search paths may not have it.
    EXPECT_FALSE(audio->init(false));
    fs::create_directories(root / "silent");
    // The second round may be answered from what the first one remembered; both have to give an
    // id.
    for (int again = 0; again < 2; ++again) EXPECT_GT(audio->playEffect("sounds/beep.wav"), 0u);
    // This folder holds no sounds, so a location remembered under the old paths must not be used
    // here.
    FileUtils::getInstance()->setSearchPaths({(root / "silent").string()});
    EXPECT_EQ(audio->playEffect("sounds/beep.wav"), 0u);
    EXPECT_NE(audio->lastError().find("not found"), std::string::npos);
    FileUtils::getInstance()->setSearchPaths({root.string()});
    EXPECT_GT(audio->playEffect("sounds/beep.wav"), 0u);
}

TEST_F(AudioTest, WithoutADeviceEverythingIsSilentButTracked) {
    EXPECT_FALSE(audio->init(false));
    EXPECT_FALSE(audio->hasDevice());

    unsigned a = audio->playEffect("sounds/long.wav", true);
    unsigned b = audio->playEffect("sounds/long.wav", true);
    // A one-shot gets an id of its own but is not counted as looping, hence the count of 2 below.
    unsigned once = audio->playEffect("sounds/beep.wav");
    EXPECT_GT(a, 0u);
    EXPECT_GT(once, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, once);
    EXPECT_EQ(audio->loopingEffectCount(), 2);
    audio->stopEffect(a);
    audio->stopEffect(a);      // twice is harmless
    audio->stopEffect(99999);  // never handed out
    audio->stopEffect(0);
    EXPECT_EQ(audio->loopingEffectCount(), 1);
    // Pausing and resuming must not lose track of the loop that is left.
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    EXPECT_EQ(audio->loopingEffectCount(), 1);
    audio->stopAllEffects();
    EXPECT_EQ(audio->loopingEffectCount(), 0);

    EXPECT_EQ(audio->playEffect("sounds/none.ogg"), 0u);  // a missing file gives no id
    EXPECT_EQ(audio->loopingEffectCount(), 0);
}

TEST_F(AudioTest, MusicStatesWithoutADevice) {
    audio->init(false);
    audio->resumeBackgroundMusic();  // nothing paused: stays off
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("sounds/long.wav");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The name comes back as it was passed in, not as the full path it was found at.
    EXPECT_EQ(audio->currentMusic(), "sounds/long.wav");
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // stopped music does not come back on resume
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // A failed start also clears the name of the music played before.
    audio->playBackgroundMusic("sounds/missing.ogg");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->currentMusic(), "");
}

TEST_F(AudioTest, RealMixerPlaysAndTracksLoopingEffects) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Elsewhere this test would depend on the machine's sound hardware, so it is skipped unless
    // the environment asks for the dummy driver.
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs only on the dummy audio driver";
    if (!audio->init(true)) GTEST_SKIP() << "no dummy audio device";
    EXPECT_TRUE(audio->hasDevice());
    unsigned loop = audio->playEffect("sounds/long.wav", true);
    ASSERT_GT(loop, 0u);
    EXPECT_EQ(audio->loopingEffectCount(), 1);
    // More one-shots than channels: the extra ones are dropped, the loop keeps its channel.
    int played = 0;
    for (int i = 0; i < 40; ++i) played += audio->playEffect("sounds/beep.wav") > 0 ? 1 : 0;
    // A lower bound, since a beep lasts only 0.05 s and may free its channel for a later one while
    // the loop is still running.
    EXPECT_GE(played, 31);
    EXPECT_EQ(audio->loopingEffectCount(), 1);
    audio->stopEffect(loop);
    EXPECT_EQ(audio->loopingEffectCount(), 0);
    audio->playBackgroundMusic("sounds/long.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->shutdown();
    EXPECT_FALSE(audio->hasDevice());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // After shutdown the calls are silent again.
    EXPECT_GT(audio->playEffect("sounds/beep.wav"), 0u);
}

}  // namespace
