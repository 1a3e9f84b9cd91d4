/*
 * Plays a text script against the running game: loading turns the lines into steps and checks
 * them, and onFrame, meant to be called once a frame, carries them out. Instant steps run one
 * after another within a single call, while waits and touch gestures spread over later calls
 * through waitFrames_ and gesture_. Commands registered from outside only supply points, which
 * become an ordinary tap or drag. They must be registered before loading, since an unknown name is
 * refused there. The first failing step ends the run and leaves its reason in error_.
 */
#include "ScriptRunner.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/StateDump.h"
#include "minigame/MiniGame.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/Touch.h"
#include "eng/Widgets.h"

using namespace eng;

namespace {
// argc has the same meaning as in builtins(): an exact count, or a negative value for the rest of
// the line.
struct Registered {
    int argc;
    std::string help;
    ScriptRunner::PointCommand fn;
};
// A static inside a function is built on first use, so commands can be registered during static
// initialisation in whatever order that runs.
std::map<std::string, Registered>& registry() {
    static std::map<std::string, Registered> r;
    return r;
}

// Built-in commands: name, argument count (-1: the rest of the line, at least one word).
const std::map<std::string, int>& builtins() {
    static const std::map<std::string, int> b{{"wait", 1},  {"tap", 2},        {"drag", 5},  {"pinch", 3},
                                              {"key", 1},   {"press", 1},      {"screenshot", -1},
                                              {"dump", -1}, {"seed", 1},       {"quit", 0}};
    return b;
}

// The whole word must be used up: "12px" stops after two characters and is refused. stod throws on
// text that is no number and on values outside a double's range, hence the catch. "inf" parses but
// is not finite, and "1e39" fits a double but not a float.
bool parseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        // Points and factors are floats: a number past a float's range is no number here.
        return used == s.size() && std::isfinite(out) && std::fabs(out) <= std::numeric_limits<float>::max();
    } catch (...) {
        return false;
    }
}

bool parseSeed(const std::string& s, std::uint32_t& out) {
    // Ten digits are enough for 4294967295 and too few to overflow stoull, so the call cannot
    // throw. 4294967296 also has ten digits and is caught by the next check.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long v = std::stoull(s);
    if (v > 0xffffffffULL) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Rounds to the nearest whole frame: at 1/60 s a frame, 0.5 s gives 30 and 0.005 s gives 0.
long long framesFor(double seconds, double interval) { return std::llround(seconds / interval); }

std::string tooLong(double seconds) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.0f s is too long (a step lasts at most %.0f s, 366 days)", seconds,
                  ScriptRunner::kMaxStepSeconds);
    return buf;
}

// Creates the folder a screenshot or dump goes into.
bool makeParentFolder(const std::string& path, std::string& error) {
    const auto parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name such as "shot.png" has no parent and needs no folder. The calls that take
    // an error code report trouble through it instead of throwing, which lets the script fail with
    // a readable reason.
    if (parent.empty() || std::filesystem::is_directory(parent, ec)) return true;
    if (std::filesystem::exists(parent, ec)) {
        error = "cannot write " + path + ": " + parent.string() + " is not a folder";
        return false;
    }
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        error = "cannot make the folder " + parent.string() + " for " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// The topmost visible node of that name: the last one drawn.
Node* findTopmost(Node* n, const std::string& name, Node* best) {
    // A hidden node rules out its whole subtree, so a visible child of a hidden parent is not
    // found.
    if (!n->isVisible()) return best;
    if (n->getName() == name) best = n;
    std::vector<Node*> kids;
    for (auto& c : n->getChildren()) kids.push_back(c.get());
    // Children are visited from low to high z-order, and the stable sort keeps equal ones in child
    // order. Each later match replaces best: of two matches with z-orders 0 and 1, the one with 1
    // wins, and a match inside a node wins over the node itself.
    std::stable_sort(kids.begin(), kids.end(),
                     [](Node* a, Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    for (Node* c : kids) best = findTopmost(c, name, best);
    return best;
}
}  // namespace

void ScriptRunner::registerPointCommand(const std::string& name, int argc, const std::string& help, PointCommand fn) {
    // Registering a name again replaces the earlier command. A name that is also built in has no
    // effect, because both loading and running look at the built-in commands first.
    registry()[name] = Registered{argc, help, std::move(fn)};
}

std::string ScriptRunner::usage() {
    std::string u =
        "  wait SECONDS              let game time pass (whole frames of 1/60 s; at most 366 days)\n"
        "  tap X Y                   tap a point (design points, 0,0 bottom left, 1280 x 720)\n"
        "  drag X1 Y1 X2 Y2 SECONDS  drag one finger\n"
        "  pinch X Y FACTOR          two fingers about a point (>1 spreads, <1 closes)\n"
        "  key back                  the Back key\n"
        "  press NAME                tap the centre of the topmost visible node of that name\n"
        "  screenshot PATH           PNG of the whole window\n"
        "  dump PATH                 JSON snapshot of the game's state and what it shows\n"
        "  seed N                    seed the minigame's random source (a whole number 0-4294967295)\n"
        "  quit                      end the run\n";
    // The registered help lines come in name order, as the map keeps them, and each help text has
    // to include its own command name.
    for (auto& [name, r] : registry()) u += "  " + r.help + "\n";
    return u;
}

bool ScriptRunner::load(const std::string& path, std::string& error) {
    // A folder opens as an empty stream: it would run as an empty script.
    std::error_code ec;
    // status follows symbolic links, so a link to a script file is accepted.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = "cannot read script " + path + ": " + (ec ? ec.message() : std::string("no such file"));
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "script " + path + " is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    return loadFromString(ss.str(), error);
}

// Checks everything that can be known without the game, so that a typo on the last line is
// reported before the first step runs. What depends on the scene, such as whether a named node
// exists, is left to startStep.
bool ScriptRunner::loadFromString(const std::string& text, std::string& error) {
    steps_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        // A "#" starts a comment anywhere in the line, so a path cannot contain one.
        if (hash != std::string::npos) line = line.substr(0, hash);
        std::istringstream words(line);
        Step s;
        s.line = lineNo;
        // Blank and comment lines yield no step, but they have been counted, so the line numbers
        // in messages match the script.
        if (!(words >> s.command)) continue;
        std::string w;
        while (words >> w) s.args.push_back(w);
        // rest keeps the text after the command as written, so a path may contain spaces, while
        // args holds the same text split into words. "screenshot my shots/a.png" has two args but
        // the single rest "my shots/a.png".
        auto start = line.find(s.command) + s.command.size();
        s.rest = line.substr(start);
        s.rest.erase(0, s.rest.find_first_not_of(" \t"));
        // With nothing but blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole string is erased. The trim also removes the carriage return of a file with Windows
        // line endings.
        s.rest.erase(s.rest.find_last_not_of(" \t\r") + 1);
        int want;
        auto b = builtins().find(s.command);
        if (b != builtins().end()) {
            want = b->second;
        } else if (auto r = registry().find(s.command); r != registry().end()) {
            want = r->second.argc;
        } else {
            error = "line " + std::to_string(lineNo) + ": unknown command '" + s.command + "'";
            return false;
        }
        if (want >= 0 && static_cast<int>(s.args.size()) != want) {
            error = "line " + std::to_string(lineNo) + ": '" + s.command + "' takes " + std::to_string(want) +
                    " argument(s), got " + std::to_string(s.args.size());
            return false;
        }
        if (want < 0 && s.rest.empty()) {
            error = "line " + std::to_string(lineNo) + ": '" + s.command + "' needs a path";
            return false;
        }
        // Only the built-in commands have their numbers checked here; a registered command gets
        // its words as text and has to check them itself.
        bool numeric = s.command == "wait" || s.command == "tap" || s.command == "drag" || s.command == "pinch";
        if (numeric)
            for (auto& a : s.args) {
                double f;
                if (!parseNumber(a, f)) {
                    error = "line " + std::to_string(lineNo) + ": '" + a + "' is not a number";
                    return false;
                }
            }
        if (s.command == "wait" && std::stod(s.args[0]) < 0) {
            error = "line " + std::to_string(lineNo) + ": wait needs a time of 0 or more";
            return false;
        }
        if (s.command == "wait" || s.command == "drag") {
            // The time is the last argument of both commands: the only one of wait and the fifth
            // of drag. A drag may have a time of 0 or less, because startDrag raises it to one
            // frame.
            const double seconds = std::stod(s.args.back());
            if (seconds > kMaxStepSeconds) {
                error = "line " + std::to_string(lineNo) + ": " + s.command + " " + tooLong(seconds);
                return false;
            }
        }
        if (s.command == "seed" && !parseSeed(s.args[0], s.seed)) {
            error = "line " + std::to_string(lineNo) + ": '" + s.args[0] + "' is not a seed (a whole number from 0 to 4294967295)";
            return false;
        }
        if (s.command == "key" && s.args[0] != "back") {
            error = "line " + std::to_string(lineNo) + ": only 'key back' is known";
            return false;
        }
        steps_.push_back(std::move(s));
    }
    return true;
}

void ScriptRunner::fail(const Step& s, const std::string& why) {
    failed_ = true;
    finished_ = true;
    error_ = "script line " + std::to_string(s.line) + " (" + s.command + "): " + why;
}

// Carries out an instant step, or only prepares a longer one: wait sets waitFrames_ and the touch
// commands fill gesture_, which onFrame then plays. False is returned only after fail has stored
// the reason; quit returns true with finished_ set, so the caller has to look at that too.
bool ScriptRunner::startStep(const Step& s) {
    // In the log file, the steps show what the game was asked to do before each line.
    eng::log("script line %d: %s%s%s", s.line, s.command.c_str(), s.rest.empty() ? "" : " ", s.rest.c_str());
    Director* d = Director::getInstance();
    const double dt = d->getAnimationInterval();
    // Read as loading checked them: stof would throw on a value too small for a float.
    auto num = [&](size_t i) { return static_cast<float>(std::stod(s.args[i])); };
    auto startTap = [&](Vec2 p) {
        // With last at 1, a tap takes two frames: the finger goes down on frame 0 and up on frame
        // 1, at the same point.
        gesture_ = Gesture{{0}, 1, 0, [p](size_t, long long) { return p; }};
        gestureActive_ = true;
    };
    auto startDrag = [&](Vec2 a, Vec2 b, double seconds) {
        // At least one frame, so that the division by n below is valid and the press and the
        // release fall on different frames.
        const long long n = std::max(1LL, framesFor(seconds, dt));
        gesture_ = Gesture{{0}, n, 0, [a, b, n](size_t, long long i) {
                               return a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
                           }};
        gestureActive_ = true;
    };

    if (s.command == "wait") {
        waitFrames_ = framesFor(std::stod(s.args[0]), dt);
    } else if (s.command == "tap") {
        startTap(Vec2(num(0), num(1)));
    } else if (s.command == "drag") {
        startDrag(Vec2(num(0), num(1)), Vec2(num(2), num(3)), std::stod(s.args[4]));
    } else if (s.command == "pinch") {
        Vec2 c(num(0), num(1));
        float f = num(2);
        // A factor of 0 would bring both fingers onto the centre, and a negative one would make
        // them cross over.
        if (f <= 0) {
            fail(s, "the factor must be above 0");
            return false;
        }
        const float r0 = 80;
        const int n = 20;
        gesture_ = Gesture{{1, 2}, n, 0, [c, f, r0](size_t finger, long long i) {
                               // The fingers lie left and right of the centre, and their distance
                               // from it goes evenly from 80 to 80 * f. With a factor of 2 it is
                               // 80 at frame 0, 120 at frame 10 and 160 at frame 20.
                               float r = r0 * (1 + (f - 1) * static_cast<float>(i) / n);
                               return finger == 0 ? c - Vec2(r, 0) : c + Vec2(r, 0);
                           }};
        gestureActive_ = true;
    } else if (s.command == "key") {
        d->getTouchDispatcher()->dispatchBackKey();
    } else if (s.command == "press") {
        Node* scene = d->getRunningScene();
        Node* n = scene ? findTopmost(scene, s.args[0], nullptr) : nullptr;
        if (!n) {
            fail(s, "no visible node named '" + s.args[0] + "'");
            return false;
        }
        // The box is in world coordinates, so the tap lands on the node's centre wherever its
        // parents have placed it.
        Rect r = n->getWorldBoundingBox();
        startTap(Vec2(r.getMidX(), r.getMidY()));
    } else if (s.command == "screenshot") {
        std::string err;
        if (!makeParentFolder(s.rest, err)) {
            fail(s, err);
            return false;
        }
        // Draws before saving, so that the picture includes what earlier steps changed during this
        // same onFrame call.
        d->drawScene();
        if (!d->getBackend()) {
            fail(s, "nothing to draw with");
            return false;
        }
        if (!d->getBackend()->saveScreenshot(s.rest, err)) {
            fail(s, err.empty() ? "cannot write " + s.rest : err);
            return false;
        }
    } else if (s.command == "dump") {
        std::string err;
        if (!makeParentFolder(s.rest, err)) {
            fail(s, err);
            return false;
        }
        if (!StateDump::writeToFile(s.rest, &err)) {
            fail(s, err.empty() ? "cannot write " + s.rest : err);
            return false;
        }
    } else if (s.command == "seed") {
        MiniGame::seedRandom(s.seed);
    } else if (s.command == "quit") {
        finished_ = true;
    } else if (auto r = registry().find(s.command); r != registry().end()) {
        std::vector<Vec2> points;
        // Used when the command does not set a time: a drag of 30 frames at 1/60 s. For a single
        // point the time has no effect on the tap.
        float seconds = 0.5f;
        std::string err;
        if (!r->second.fn(s.args, points, seconds, err)) {
            fail(s, err);
            return false;
        }
        // Written as a negated comparison so that NaN is refused too; "seconds > kMaxStepSeconds"
        // would be false for it and let it through.
        if (!(seconds <= kMaxStepSeconds)) {
            fail(s, tooLong(seconds));
            return false;
        }
        if (points.size() == 1) startTap(points[0]);
        else if (points.size() == 2) startDrag(points[0], points[1], seconds);
        else {
            fail(s, "the command gave no point to touch");
            return false;
        }
    }
    return true;
}

// Sends the touches of one frame and moves on to the next. A drag with last at 30 begins on frame
// 0, moves on frames 1 to 29, then moves and ends on frame 30.
bool ScriptRunner::runGesture() {
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    Gesture& g = gesture_;
    const long long last = g.last;
    std::vector<std::pair<int, Vec2>> touches;
    // Each position is worked out from the frame number rather than added up, so rounding does not
    // build up and the last frame lands on the end point.
    for (size_t f = 0; f < g.ids.size(); ++f) touches.emplace_back(g.ids[f], g.at(f, g.frame));
    if (g.frame == 0) {
        td->touchesBegan(touches);
    } else if (g.frame < last) {
        td->touchesMoved(touches);
    } else {
        // The end point is sent as a move before the release, so the final stretch counts as
        // movement. A tap has equal points here and ends without any move. Looking at the first
        // finger is enough, as the two pinch fingers move in mirror image.
        if (g.at(0, last) != g.at(0, last - 1)) td->touchesMoved(touches);
        td->touchesEnded(touches);
    }
    if (g.frame >= last) {
        gestureActive_ = false;
        return false;
    }
    ++g.frame;
    return true;
}

bool ScriptRunner::onFrame() {
    if (finished_) return false;
    // The frame that lifts the finger also returns here, so the next step starts one call later.
    if (gestureActive_) {
        runGesture();
        return true;
    }
    // When the count reaches 0, the next step runs in this same call. A wait of 2 frames set in
    // one call lets the following call pass and continues in the one after it.
    if (waitFrames_ > 0) {
        if (--waitFrames_ > 0) return true;
    }
    // Instant steps follow each other without a frame in between, until one starts a gesture or a
    // wait. A wait that rounds to 0 frames does not stop the loop.
    while (next_ < steps_.size()) {
        const Step& s = steps_[next_++];
        if (!startStep(s)) return false;
        if (finished_) return false;
        if (gestureActive_) {
            runGesture();  // the first touch lands on this frame
            return true;
        }
        if (waitFrames_ > 0) return true;
    }
    // Reached once the steps have run out, after the last gesture or wait has been played to its
    // end; failed_ stays unset, which tells this end from a failure.
    finished_ = true;
    return false;
}
