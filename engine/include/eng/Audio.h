#pragma once
// Music and effects over the platform's mixer. Without a sound device (or when disabled)
// every call is silently nothing, but the bookkeeping (what plays, ids) still works for tests.
#include <memory>
#include <string>

#include "eng/LoadError.h"

namespace eng {

class Audio {
public:
    static Audio* getInstance();
    // Opens the device; false when there is none (the engine then stays silent).
    bool init(bool enableDevice);
    void shutdown();
    bool hasDevice() const { return device_; }

    // False when the file can't be found or (with a device) loaded, the reason in lastError()
    // (eng/LoadError.h).
    bool playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    const std::string& currentMusic() const { return music_; }

    // Returns an effect id (> 0) that stopEffect accepts; 0 when the file can't be found or
    // loaded (the reason in lastError()), or when every channel is busy (lastError() empty).
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    int loopingEffectCount() const;
    const std::string& lastError() const { return error_.text(); }

private:
    Audio();
    ~Audio();
    struct State;
    std::unique_ptr<State> st_;
    bool device_ = false;
    bool musicPlaying_ = false;
    std::string music_;
    unsigned nextId_ = 1;
    LoadError error_;
};

}  // namespace eng
