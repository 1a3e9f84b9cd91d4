#pragma once
// Runs a text script of player actions, one step a line, against the running game: waits,
// taps, drags, pinches, the Back key, presses of named nodes, screenshots and state dumps.
// It advances one frame at a time, so the same script drives the headless game (as fast as
// the machine allows) and the real window (in real time).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/Types.h"

class ScriptRunner {
public:
    struct Step {
        int line = 0;
        std::string command;
        std::vector<std::string> args;
        std::string rest;  // the text after the command (paths may contain blanks)
        std::uint32_t seed = 0;  // `seed N`, read when the script loads
    };

    // Game-specific commands (e.g. tap-tile) translate their arguments into screen points:
    // one point is a tap, two are a drag lasting `seconds`. Return false with a message to
    // fail the step. `argc` is checked when the script is loaded.
    using PointCommand = std::function<bool(const std::vector<std::string>& args, std::vector<eng::Vec2>& points,
                                            float& seconds, std::string& error)>;
    static void registerPointCommand(const std::string& name, int argc, const std::string& help, PointCommand fn);

    // The longest `wait` or `drag` (366 days): longer ones are refused when the script loads.
    static constexpr double kMaxStepSeconds = 366.0 * 24 * 3600;

    // Parses the whole script first; false with `error` naming the line on a bad step.
    // `path` must be a regular file.
    bool load(const std::string& path, std::string& error);
    bool loadFromString(const std::string& text, std::string& error);

    // Called once per frame after the update. Returns false when the script has ended.
    bool onFrame();
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Lines shown by `help`.
    static std::string usage();

private:
    bool startStep(const Step& s);
    void fail(const Step& s, const std::string& why);
    bool runGesture();

    std::vector<Step> steps_;
    size_t next_ = 0;
    long long waitFrames_ = 0;  // a long wait is billions of frames
    bool finished_ = false, failed_ = false;
    std::string error_;

    // A gesture in progress: the fingers land on frame 0 and lift on frame `last`. Positions
    // are worked out per frame, as a long drag has too many frames to keep a path.
    struct Gesture {
        std::vector<int> ids;
        long long last = 1;
        long long frame = 0;
        std::function<eng::Vec2(size_t finger, long long frame)> at;
    };
    bool gestureActive_ = false;
    Gesture gesture_;
};
