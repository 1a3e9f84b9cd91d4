// The desktop program: the game in a window, or headless for scripted runs.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopJavaSide.h"
#include "LogFile.h"
#include "ScriptRunner.h"
#include "app/AppDelegate.h"
#include "app/MainClass.h"
#include "eng/Audio.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Http.h"
#include "eng/Log.h"
#include "ui/MessagePopup.h"
#include "world/WorldScriptCommands.h"

#ifndef SMOKESTACK_DEFAULT_ASSETS
#define SMOKESTACK_DEFAULT_ASSETS ""
#endif

namespace fs = std::filesystem;

namespace {

// An empty string here means that the option was not given. The fallback is chosen later by
// findAssets, defaultDataDir or pictureAddress, and an empty `script` means that no runner is
// hooked into the frame loop.
struct Options {
    bool headless = false;
    std::string script;
    std::string dataDir;
    std::string assetDir;
    bool openUrls = false;
    bool fullscreen = false;
    bool mute = false;
    bool verbose = false;
    std::string pictureAddress;
};

void printHelp() {
    std::printf(
        "Smokestack: build an industrial town.\n\n"
        "Usage: smokestack [options]\n"
        "  --headless         run without a window or sound (needs --script)\n"
        "  --script FILE      run the steps of a script (see below)\n"
        "  --data-dir DIR     where the save lives (default: $XDG_DATA_HOME/smokestack or\n"
        "                     ~/.local/share/smokestack)\n"
        "  --assets DIR       the built assets folder (default: the build's Resources)\n"
        "  --open-urls        let social and store buttons open the web browser\n"
        "  --fullscreen       start in fullscreen (F11 toggles it)\n"
        "  --mute             no sound device\n"
        "  --verbose          print every log line on the console, not only warnings and errors\n"
        "                     (the full log is always in smokestack.log in the data folder)\n"
        "  --picture-address URL  where friends' pictures are fetched from, {id} standing for\n"
        "                     the sender (default: picture_address in settings.cfg of the data\n"
        "                     folder, else DATA/pictures/{id}.png: nothing leaves the machine)\n"
        "  --help             this text\n\n"
        "Controls: drag to pan, mouse wheel to zoom, click to tap, Esc or Backspace for Back,\n"
        "F11 for fullscreen.\n\n"
        "Script steps (one a line, '#' starts a comment, design points with 0,0 bottom left):\n%s",
        ScriptRunner::usage().c_str());
}

// Reads the arguments from left to right and stops at the first bad one, with the reason in
// `error`. An option given twice keeps its last value. --help prints and leaves the process at
// once, so arguments after it are not looked at.
bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures `i` by reference and moves it onto the value, so the loop's own ++i then steps
        // past it. With `--script a.txt --mute`, i is 1 at --script, 2 after this call and 3 at
        // --mute.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
        else if (a == "--assets") { if (!value(o.assetDir)) return false; }
        else if (a == "--open-urls") o.openUrls = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--mute") o.mute = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--picture-address") { if (!value(o.pictureAddress)) return false; }
        else if (a == "--help" || a == "-h") { printHelp(); std::exit(0); }
        else {
            error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    // Tested after the loop so that the two options may come in either order. A headless run
    // relies on the end of its script to call director->end().
    if (o.headless && o.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    return true;
}

// A variable that is set but empty counts as unset. With only HOME=/home/me the result is
// /home/me/.local/share/smokestack; with neither variable it is a folder relative to the working
// directory.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/smokestack";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/smokestack";
    return "smokestack-data";
}

// The first candidate that is an existing directory wins: the option, the environment, the folder
// beside the executable, then the build's default. A candidate that is not a directory is passed
// over, the one from --assets included. An empty result means none was found, and main then exits
// with 2.
std::string findAssets(const Options& o, const char* argv0) {
    std::vector<std::string> candidates;
    if (!o.assetDir.empty()) candidates.push_back(o.assetDir);
    if (const char* e = std::getenv("SMOKESTACK_ASSET_DIR"); e && *e) candidates.push_back(e);
    std::error_code ec;
    // Links are resolved, so a linked executable finds the Resources beside the real file. On an
    // error this form gives an empty path instead of throwing, and the candidate becomes plain
    // `Resources` in the working directory.
    fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
    candidates.push_back((exe.parent_path() / "Resources").string());
    candidates.push_back(SMOKESTACK_DEFAULT_ASSETS);
    for (auto& c : candidates)
        if (!c.empty() && fs::is_directory(c, ec)) return fs::absolute(c, ec).string();
    return "";
}

// The address of friends' pictures: the option, else "picture_address=" in settings.cfg, else
// the folder "pictures" of the data folder, read from the disk: by default nothing is fetched
// from the network.
std::string pictureAddress(const Options& o, const std::string& dataDir) {
    if (!o.pictureAddress.empty()) return o.pictureAddress;
    // The name is appended without a separator, so `dataDir` must already end in one. If the file
    // cannot be opened, the loop below reads nothing and the default folder is used.
    std::ifstream in(dataDir + "settings.cfg");
    std::string line;
    const std::string key = "picture_address=";
    while (std::getline(in, line)) {
        // getline removes only the line feed, so a file with CRLF endings would otherwise leave a
        // carriage return at the end of the address.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The key must start the line, with no blanks before the equals sign, and the first
        // matching line wins. A line shorter than the key is simply unequal, so no length test is
        // needed.
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    }
    std::error_code ec;
    // Made absolute so that the address does not depend on the working directory. The {id} stays
    // in the text as a placeholder for the sender.
    return (fs::absolute(dataDir, ec) / "pictures" / "{id}.png").string();
}

// Every line goes to the log file; the console shows warnings and errors (all with --verbose).
void startLog(const std::string& path, bool verbose) {
    // Never freed: it must outlive whatever logs while the program exits.
    auto* file = new LogFile;
    std::string why;
    // Failing to open the log does not stop the game: the reason goes to stderr, and the sink is
    // still installed so that the console keeps its output.
    if (!file->open(path, LogFile::kDefaultMaxBytes, why)) std::fprintf(stderr, "smokestack: %s\n", why.c_str());
    eng::setLogSink([file, verbose](eng::LogLevel level, const std::string& line) {
        file->write(line);
        if (verbose || level != eng::LogLevel::Debug) std::fprintf(stderr, "%s\n", line.c_str());
    });
    const std::time_t now = std::time(nullptr);
    char stamp[64] = "";
    // The result takes 25 characters and the final null, well within the 64 of `stamp`.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", std::localtime(&now));
    eng::log("smokestack started %s", stamp);
}

}  // namespace

// Returns 2 when the options, the assets folder or the script cannot be used, 1 when no backend
// opens or a script step fails, and 0 otherwise.
int main(int argc, char** argv) {
    // Must come before runner.load, which checks the argument counts of these commands, and before
    // parseArgs, where --help prints the script usage and exits.
    WorldScriptCommands::registerAll(ScriptRunner::registerPointCommand);
    Options opts;
    std::string error;
    if (!parseArgs(argc, argv, opts, error)) {
        std::fprintf(stderr, "smokestack: %s\n", error.c_str());
        return 2;
    }
    std::string assets = findAssets(opts, argv[0]);
    if (assets.empty()) {
        std::fprintf(stderr, "smokestack: cannot find the assets folder (build first, or pass --assets DIR)\n");
        return 2;
    }
    std::string dataDir = opts.dataDir.empty() ? defaultDataDir() : opts.dataDir;

    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({assets, assets + "/art_assets/1280x720_v3/Resources"});
    // Later code reads this path back with getWritablePath() and appends file names straight to
    // it, so the value read back has to end in a separator. It must be set before startLog, which
    // puts the log file there.
    files->setWritablePath(dataDir);
    startLog(files->getWritablePath() + "smokestack.log", opts.verbose);

    ScriptRunner runner;
    // Parsed before the backend exists, so a mistake in a script is reported without opening a
    // window, but after startLog, so the message reaches the log file too.
    if (!opts.script.empty() && !runner.load(opts.script, error)) {
        eng::logError("smokestack: %s", error.c_str());
        return 2;
    }

    eng::Director* director = eng::Director::getInstance();
    std::unique_ptr<eng::Backend> backend;
    if (opts.headless) {
        backend = eng::createHeadlessBackend(1280, 720);
    } else {
        eng::WindowOptions w;
        w.fullscreen = opts.fullscreen;
        w.settingsFile = files->getWritablePath() + "window.cfg";
        backend = eng::createWindowBackend(w);
    }
    if (!backend) {
        eng::logError("smokestack: could not open %s: %s", opts.headless ? "the off-screen surface" : "a window",
                      SDL_GetError());
        return 1;
    }
    // Ownership passes to the director and `backend` is null from here on, which is why the test
    // for failure comes first.
    director->setBackend(std::move(backend));
    // The window draws only frames that changed; this brings back a frame drawn every 1/60 s.
    if (const char* redraw = std::getenv("SMOKESTACK_REDRAW"); redraw && std::string(redraw) == "always")
        director->setRedrawEveryFrame(true);
    eng::Audio::getInstance()->init(!opts.headless && !opts.mute);

    // Headless time stamps follow the game clock, starting from the real time now.
    const double startEpoch =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    DesktopJavaSide::Options java;
    java.dataDir = files->getWritablePath();
    java.openUrls = opts.openUrls;
    if (opts.headless) {
        // Once the game has counted 90 seconds this gives startEpoch + 90, even if the run took
        // two real seconds. It asks for the director at each call, so it must not be used after
        // destroyInstance below.
        java.clock = [startEpoch] { return startEpoch + eng::Director::getInstance()->getTotalTime(); };
        java.confirmDelayMs = 0;
    } else {
        java.clock = [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        };
        java.confirmDelayMs = 300;
    }
    DesktopJavaSide::install(java);
    MessagePopup::pictureAddress = pictureAddress(opts, files->getWritablePath());
    // Headless, a fetched picture arrives on the next frame however fast the frames run.
    if (opts.headless) eng::HttpClient::setInstance(eng::createDefaultHttpClient(true));
    eng::log("friends' pictures from %s", MessagePopup::pictureAddress.c_str());

    // The backend, audio, platform side, picture address and HTTP client are all set by now, so
    // the game's start-up can use them.
    AppDelegate::applicationDidFinishLaunching();

    int rc = 0;
    if (!opts.script.empty()) {
        // The lambda refers to `runner`, a local of main, so the hook is cleared again before main
        // returns. The end of the script quits the windowed game as well as the headless one.
        director->afterUpdate = [&runner, director] {
            if (!runner.onFrame()) director->end();
        };
    }
    if (opts.headless) {
        while (!director->isQuitting()) director->stepFrame(false);
    } else {
        director->mainLoop();
    }
    // A failed step only changes the exit code; the shutdown below runs in full either way.
    if (runner.failed()) {
        eng::logError("smokestack: %s", runner.error().c_str());
        rc = 1;
    }
    // The order matters from here: the hook goes first so that no more script steps run, and the
    // director goes last because the platform clock and the HTTP worker depend on it.
    director->afterUpdate = nullptr;
    AppDelegate::applicationWillTerminate();
    DesktopJavaSide::uninstall();
    eng::HttpClient::setInstance(nullptr);  // joins its worker while the director still exists
    eng::Audio::getInstance()->shutdown();
    eng::Director::destroyInstance();
    return rc;
}
