#pragma once
// Runs a text script of player actions, one step a line, against the running game: waits,
// taps, drags, pinches, the Back key, presses of named nodes, screenshots and state dumps.
// It advances one frame at a time, so the same script drives the headless game (as fast as
// the machine allows) and the real window (in real time).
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
    };

    // Game-specific commands (e.g. tap-tile) translate their arguments into screen points:
    // one point is a tap, two are a drag lasting `seconds`. Return false with a message to
    // fail the step. `argc` is checked when the script is loaded.
    using PointCommand = std::function<bool(const std::vector<std::string>& args, std::vector<eng::Vec2>& points,
                                            float& seconds, std::string& error)>;
    static void registerPointCommand(const std::string& name, int argc, const std::string& help, PointCommand fn);

    // Parses the whole script first; false with `error` naming the line on a bad step.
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
    int waitFrames_ = 0;
    bool finished_ = false, failed_ = false;
    std::string error_;

    // A gesture in progress: per frame, the positions of each finger.
    struct Gesture {
        std::vector<int> ids;
        std::vector<std::vector<eng::Vec2>> paths;  // per finger, one point per frame
        size_t frame = 0;
    };
    bool gestureActive_ = false;
    Gesture gesture_;
};
