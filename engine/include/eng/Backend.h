#pragma once
// The one place the engine meets the platform. Two implementations: a real window, and a
// headless off-screen surface with a clock the caller steps and injected input. Every call
// here is made on the game thread, the one that runs the director.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/Types.h"

namespace eng {

// What a backend draws on. Opaque outside the engine.
class RenderDevice;

// What the backend reports from its event pump; the director forwards it to the dispatcher.
// Each is called from inside pollEvents, on the game thread; positions are output pixels
// from the top left.
struct InputSink {
    std::function<void(int id, Vec2 px)> touchBegan, touchMoved, touchEnded;
    std::function<void(Vec2 px, float factor)> zoom;  // pinch about a point (pixels)
    std::function<void()> backKey;
    std::function<void()> quit;
    std::function<void(int w, int h)> resized;
    // The window's picture was lost or uncovered and must be drawn again, unchanged or not.
    std::function<void()> exposed;
    std::function<void(bool)> focus;  // false: to background, true: back to foreground
};

class Backend {
public:
    // Closes the output. Every texture made on the device loses its picture first (it then
    // draws nothing), so textures may outlive the backend.
    virtual ~Backend() = default;
    // The device frames are drawn on, owned by the backend and valid for its whole life;
    // null when it cannot draw.
    virtual RenderDevice* renderDevice() = 0;
    // The output's size in pixels now (a window may have been resized since the last frame).
    virtual Size pixelSize() const = 0;
    // Hands every input event that arrived since the last call to `sink`, in order, and
    // returns without waiting for more.
    virtual void pollEvents(InputSink& sink) = 0;
    // Shows the frame just drawn on the device: the window flips, headless keeps it. The
    // director may go on without presenting while nothing changes; the window must then keep
    // showing the last frame presented, and report through `exposed` when it cannot.
    virtual void present() = 0;
    // Seconds since the backend started: wall clock for the window, stepped frames headless.
    virtual double now() const = 0;
    // True for the off-screen backend: no window, and input only as injected by the caller.
    virtual bool isHeadless() const = 0;
    // Writes what the last frame drew as a PNG at `path` (replacing it); false with the
    // reason (path and system error) in `error`, the file then being incomplete or absent.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
    bool saveScreenshot(const std::string& path) {
        std::string ignored;
        return saveScreenshot(path, ignored);
    }
    // Whether the director should sleep to hold the frame rate (true for the window).
    virtual bool paceFrames() const = 0;

    // What the last frame drew in the `w` x `h` pixels from (x, y) (top left origin), row by
    // row as 0xAARRGGBB. False, leaving `argb` empty, when the area is not all on the output
    // or there is no device.
    bool readPixels(int x, int y, int w, int h, std::vector<uint32_t>& argb);
};

struct WindowOptions {
    std::string title = "Smokestack";
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string settingsFile;  // where size and fullscreen are kept between runs ("" = not kept)
};

// Null, with the reason logged as an error, when there is no display or no way to draw.
std::unique_ptr<Backend> createWindowBackend(const WindowOptions& opts);
// Null when the size is not positive or the surface cannot be made.
std::unique_ptr<Backend> createHeadlessBackend(int width = 1280, int height = 720);

}  // namespace eng
