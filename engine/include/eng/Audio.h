#pragma once
// Music and effects over the platform's mixer. Without a sound device (or when disabled)
// every call is silently nothing, but the bookkeeping (what plays, ids) still works for tests.
#include <memory>
#include <string>

namespace eng {

class Audio {
public:
    static Audio* getInstance();
    // Opens the device; false when there is none (the engine then stays silent).
    bool init(bool enableDevice);
    void shutdown();
    bool hasDevice() const { return device_; }

    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    const std::string& currentMusic() const { return music_; }

    // Returns an effect id (> 0) that stopEffect accepts.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    int loopingEffectCount() const;

private:
    Audio();
    ~Audio();
    struct State;
    std::unique_ptr<State> st_;
    bool device_ = false;
    bool musicPlaying_ = false;
    std::string music_;
    unsigned nextId_ = 1;
};

}  // namespace eng
