#pragma once
// The one place the engine meets the platform. Two implementations: a real SDL2 window,
// and a headless off-screen surface with a clock the caller steps and injected input.
#include <functional>
#include <memory>
#include <string>

#include "eng/Types.h"

struct SDL_Renderer;

namespace eng {

// What the backend reports from its event pump; the director forwards it to the dispatcher.
struct InputSink {
    std::function<void(int id, Vec2 px)> touchBegan, touchMoved, touchEnded;
    std::function<void(Vec2 px, float factor)> zoom;  // pinch about a point (pixels)
    std::function<void()> backKey;
    std::function<void()> quit;
    std::function<void(int w, int h)> resized;
    std::function<void(bool)> focus;  // false: to background, true: back to foreground
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual SDL_Renderer* renderer() = 0;
    virtual Size pixelSize() const = 0;
    virtual void pollEvents(InputSink& sink) = 0;
    virtual void present() = 0;
    // Seconds since the backend started: wall clock for the window, stepped frames headless.
    virtual double now() const = 0;
    virtual bool isHeadless() const = 0;
    // PNG of what the last frame drew; false with the reason (path and system error) in `error`.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
    bool saveScreenshot(const std::string& path) {
        std::string ignored;
        return saveScreenshot(path, ignored);
    }
    // Whether the director should sleep to hold the frame rate (true for the window).
    virtual bool paceFrames() const = 0;
};

struct WindowOptions {
    std::string title = "Smokestack";
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string settingsFile;  // where size and fullscreen are kept between runs ("" = not kept)
};

std::unique_ptr<Backend> createWindowBackend(const WindowOptions& opts);  // null on failure
std::unique_ptr<Backend> createHeadlessBackend(int width = 1280, int height = 720);

}  // namespace eng
