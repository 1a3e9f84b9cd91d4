/*
 * Plays one background track and many short effects through SDL_mixer, and keeps its records even
 * when no device is open, so calls still succeed or fail by whether the file is found. init opens
 * the device, and shutdown halts the sound before freeing what was loaded. An effect goes from
 * name to full path to cached chunk to mixer channel, and the caller gets an id for it. Channels
 * are reused, so channelOwner records whose sound a channel last carried, and stopEffect checks it
 * before halting anything.
 */
#include "eng/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <vector>

#include "eng/FileUtils.h"
#include "eng/Log.h"

namespace eng {

namespace {
constexpr int kChannels = 32;
}  // namespace

// The chunk and music pointers are owned: shutdown frees the chunks and stopBackgroundMusic frees
// the music.
struct Audio::State {
    std::map<std::string, Mix_Chunk*> chunks;  // by full path
    // Effect names found on disk, with the search paths' version they were found under: one
    // sound played by many buildings is looked for once.
    std::map<std::string, std::pair<unsigned, std::string>> effectPaths;
    // Stays null without a device, even while musicPlaying_ is true.
    Mix_Music* music = nullptr;
    bool musicPaused = false;
    struct Effect {
        int channel = -1;  // -1 without a device
        bool loop = false;
    };
    std::map<unsigned, Effect> effects;     // what may still be playing, by id
    std::vector<unsigned> channelOwner;     // which effect id last took each channel
    bool effectsPaused = false;

    // One-shot effects end by themselves; forget those whose channel has moved on.
    void forgetFinished(bool device) {
        for (auto it = effects.begin(); it != effects.end();) {
            const Effect& e = it->second;
            // Loops are kept until they are stopped. A paused channel still counts as playing for
            // Mix_Playing, so pausing does not make an effect look finished. The tests before
            // channelOwner keep a channel of -1 from being used as an index.
            bool gone = !e.loop && (!device || e.channel < 0 || !Mix_Playing(e.channel) ||
                                    channelOwner[size_t(e.channel)] != it->first);
            it = gone ? effects.erase(it) : std::next(it);
        }
    }
};

Audio::Audio() : st_(std::make_unique<State>()) {}
// Defined here because deleting State needs its full type.
Audio::~Audio() = default;

Audio* Audio::getInstance() {
    static Audio audio;
    return &audio;
}

bool Audio::init(bool enableDevice) {
    if (device_) return true;
    if (!enableDevice) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Gives back the subsystem taken above, so a failed init leaves nothing open and can be
        // tried again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    // One slot for each mixer channel; 0 means no owner, as playEffect never hands out 0 as an id.
    st_->channelOwner.assign(kChannels, 0);
    device_ = true;
    return true;
}

void Audio::shutdown() {
    // Sound is halted before the chunks are freed, since a channel must not play freed samples.
    stopAllEffects();
    stopBackgroundMusic();
    if (!device_) return;
    for (auto& [path, chunk] : st_->chunks) Mix_FreeChunk(chunk);
    st_->chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = false;
}

// ---------------------------------------------------------------- music

bool Audio::playBackgroundMusic(const std::string& path, bool loop) {
    // The old track stops before the new one is looked up, so a failed call leaves silence.
    stopBackgroundMusic();
    error_.clear();
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return error_.fail(path, "music not found");
    if (device_) {
        st_->music = Mix_LoadMUS(full.c_str());
        if (!st_->music) return error_.fail(path, std::string("music cannot be loaded (") + Mix_GetError() + ")");
        // Mix_PlayMusic counts plays, so 1 is once; Mix_PlayChannel below counts repeats, so there
        // once is 0.
        if (Mix_PlayMusic(st_->music, loop ? -1 : 1) != 0) {
            error_.fail(path, std::string("music cannot be played (") + Mix_GetError() + ")");
            Mix_FreeMusic(st_->music);
            st_->music = nullptr;
            return false;
        }
    }
    music_ = path;
    musicPlaying_ = true;
    st_->musicPaused = false;
    return true;
}

void Audio::stopBackgroundMusic() {
    if (st_->music) {
        Mix_HaltMusic();
        Mix_FreeMusic(st_->music);
        st_->music = nullptr;
    }
    music_.clear();
    musicPlaying_ = false;
    st_->musicPaused = false;
}

void Audio::pauseBackgroundMusic() {
    if (!musicPlaying_) return;
    if (st_->music) Mix_PauseMusic();
    musicPlaying_ = false;
    st_->musicPaused = true;
}

void Audio::resumeBackgroundMusic() {
    // Only what was paused comes back; stopped music stays stopped.
    if (!st_->musicPaused) return;
    if (st_->music) Mix_ResumeMusic();
    musicPlaying_ = true;
    st_->musicPaused = false;
}

// ---------------------------------------------------------------- effects

unsigned Audio::playEffect(const std::string& path, bool loop) {
    error_.clear();
    const unsigned version = FileUtils::getInstance()->searchPathsVersion();
    auto known = st_->effectPaths.find(path);
    std::string full;
    // A remembered path holds only for the search paths' version it was found under: one stored at
    // version 3 is looked up again at version 4. Missing files are not remembered, so they are
    // searched for on each call.
    if (known != st_->effectPaths.end() && known->second.first == version) full = known->second.second;
    else full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        error_.fail(path, "sound not found");
        return 0;
    }
    st_->effectPaths[path] = {version, full};
    State::Effect e;
    e.loop = loop;
    if (device_) {
        // The reference points into the map, and a new path starts as a null slot. If loading
        // fails the slot is erased, so the next call tries the file again.
        Mix_Chunk*& chunk = st_->chunks[full];
        if (!chunk) chunk = Mix_LoadWAV(full.c_str());
        if (!chunk) {
            error_.fail(path, std::string("sound cannot be loaded (") + Mix_GetError() + ")");
            st_->chunks.erase(full);
            return 0;
        }
        e.channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        // The upper bound keeps the channelOwner index in range. This return sets no error, which
        // tells a dropped effect from one that could not be found or loaded.
        if (e.channel < 0 || e.channel >= int(st_->channelOwner.size())) {
            // Every channel busy: the effect is dropped, as a phone would.
            if (e.channel >= 0) Mix_HaltChannel(e.channel);
            return 0;
        }
        // Mix_Pause(-1) reached only the channels busy at that time, so an effect started during a
        // pause is paused by itself.
        if (st_->effectsPaused) Mix_Pause(e.channel);
    }
    st_->forgetFinished(device_);
    unsigned id = nextId_++;
    // When the counter wraps to 0 it moves on to 1, because 0 is the answer for failure.
    if (nextId_ == 0) nextId_ = 1;
    if (e.channel >= 0) st_->channelOwner[size_t(e.channel)] = id;
    // Without a device a one-shot is over at once and is not recorded, but a loop is, so
    // loopingEffectCount still counts it.
    if (loop || device_) st_->effects[id] = e;
    return id;
}

void Audio::stopEffect(unsigned id) {
    auto it = st_->effects.find(id);
    if (it == st_->effects.end()) return;
    int ch = it->second.channel;
    // The channel may have been handed to a later effect; stop only our own.
    if (device_ && ch >= 0 && st_->channelOwner[size_t(ch)] == id) Mix_HaltChannel(ch);
    st_->effects.erase(it);
}

void Audio::pauseAllEffects() {
    st_->effectsPaused = true;
    if (device_) Mix_Pause(-1);
}

void Audio::resumeAllEffects() {
    st_->effectsPaused = false;
    if (device_) Mix_Resume(-1);
}

void Audio::stopAllEffects() {
    if (device_) Mix_HaltChannel(-1);
    st_->effects.clear();
}

int Audio::loopingEffectCount() const {
    int n = 0;
    for (auto& [id, e] : st_->effects)
        if (e.loop) ++n;
    return n;
}

}  // namespace eng
