// The SDL2 window and the headless off-screen surface.
#include "eng/Backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "SdlDevice.h"

namespace eng {

namespace {

// Textures belong to the renderer: the caches must let go before it is destroyed.
void releaseRendererResources() {
    // Sprite frames refer to textures, so their cache is emptied before the texture cache.
    SpriteFrameCache::getInstance()->removeAll();
    TextureCache::getInstance()->removeAll();
    Texture2D::invalidateAll();
}

// A growing buffer SDL_image can write a PNG into.
struct MemoryStream {
    std::vector<unsigned char> bytes;
    // May lie past the end of bytes after a seek; the next write then grows the buffer and the gap
    // is zero-filled.
    size_t pos = 0;
    // Gets back the stream that openMemoryStream stored in data1.
    static MemoryStream& of(SDL_RWops* rw) { return *static_cast<MemoryStream*>(rw->hidden.unknown.data1); }
};

// Wraps m in an SDL stream for writing. The stream only borrows m, so m must outlive it. Returns
// null when SDL cannot allocate the stream.
SDL_RWops* openMemoryStream(MemoryStream& m) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &m;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(MemoryStream::of(c).bytes.size()); };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        MemoryStream& m = MemoryStream::of(c);
        // With 100 bytes held, an offset of -10 from the end moves to 90. A target before the
        // start is refused and leaves pos as it was.
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(m.pos) : Sint64(m.bytes.size());
        if (base + offset < 0) return -1;
        m.pos = size_t(base + offset);
        return Sint64(m.pos);
    };
    // Nothing reads the picture back through the stream, so a read always reports no data.
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t num) -> size_t {
        MemoryStream& m = MemoryStream::of(c);
        const size_t n = size * num;
        // Grows only by what goes past the end: 20 bytes written at 90 of 100 replace the last 10
        // and extend the buffer to 110. This lets an encoder seek back and patch earlier bytes
        // without cutting off the rest.
        if (m.pos + n > m.bytes.size()) m.bytes.resize(m.pos + n);
        // The buffer may have no storage while it is empty, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (n) std::memcpy(m.bytes.data() + m.pos, p, n);
        m.pos += n;
        // SDL2 expects the number of objects written here, not the number of bytes.
        return num;
    };
    // Frees only the SDL wrapper; the bytes stay in m for writePng to use.
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

std::string systemError(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Every write and the close are checked, so a full disk fails the screenshot.
bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = systemError("cannot write " + path, errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of what it is given, so each turn continues from done.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal came before anything was written; the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 does not set errno, so EIO stands in for it.
            error = systemError("cannot write " + path, n < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only at close, so success is not known before this.
    if (::close(fd) != 0) {
        error = systemError("cannot write " + path, errno);
        return false;
    }
    return true;
}

// SDL_image ignores the error of closing its file, so the PNG is made in memory and written here.
bool writePng(SDL_Surface* s, const std::string& path, std::string& error) {
    MemoryStream m;
    SDL_RWops* rw = openMemoryStream(m);
    if (!rw) {
        error = "cannot make " + path + ": " + SDL_GetError();
        return false;
    }
    // The last argument 0 leaves the stream open, so the SDL_RWclose below is the one place that
    // frees it, whether or not encoding worked.
    const bool encoded = IMG_SavePNG_RW(s, rw, 0) == 0;
    SDL_RWclose(rw);
    if (!encoded) {
        error = "cannot make " + path + ": " + IMG_GetError();
        return false;
    }
    return writeWholeFile(path, m.bytes, error);
}

// Copies the renderer's output into a temporary surface and saves that. w and h must be the output
// size in pixels, because the whole output is read into a surface of that size.
bool savePng(SDL_Renderer* r, int w, int h, const std::string& path, std::string& error) {
    // SDL may batch draw calls; this makes it carry them out before the pixels are read.
    SDL_RenderFlush(r);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = "cannot make " + path + ": " + SDL_GetError();
        return false;
    }
    bool ok = false;
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0)
        error = "cannot read the window for " + path + ": " + SDL_GetError();
    else
        ok = writePng(s, path, error);
    if (!ok) log("screenshot %s", error.c_str());
    SDL_FreeSurface(s);
    return ok;
}

// ---------------------------------------------------------------- headless

class HeadlessBackend : public Backend {
public:
    // Takes over both the surface and the renderer that draws into it.
    HeadlessBackend(SDL_Surface* s, SDL_Renderer* r) : surface_(s), renderer_(r), device_(r) {}
    ~HeadlessBackend() override {
        releaseRendererResources();
        // The renderer goes before the surface, since it draws into the surface's pixels.
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    RenderDevice* renderDevice() override { return &device_; }
    Size pixelSize() const override { return Size(float(surface_->w), float(surface_->h)); }
    // Input is injected straight into the dispatcher; there is no event source here.
    void pollEvents(InputSink&) override {}
    // There is no screen to show, but batched drawing must still reach the surface.
    void present() override { SDL_RenderFlush(renderer_); }
    // The game clock: frames the director has stepped, each exactly one interval long.
    double now() const override { return Director::hasInstance() ? Director::getInstance()->getTotalTime() : 0.0; }
    bool isHeadless() const override { return true; }
    bool saveScreenshot(const std::string& path, std::string& error) override {
        SDL_RenderFlush(renderer_);
        // The software renderer draws straight into surface_, so after the flush it can be encoded
        // without reading pixels back.
        if (!writePng(surface_, path, error)) {
            log("screenshot %s", error.c_str());
            return false;
        }
        return true;
    }
    // Makes Director::mainLoop step and draw without sleeping.
    bool paceFrames() const override { return false; }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    RenderDevice device_;
};

// ---------------------------------------------------------------- window settings

struct WindowSettings {
    // 0 means no usable size was read; loadSettings sets both or neither.
    int width = 0, height = 0;
    bool fullscreen = false;
    bool found = false;
};

// Accepts a number only if the whole text is used and it lies within lo to hi; otherwise out is
// left untouched.
bool parseInt(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // With "1280px" end stops at the p, so it is refused; a number too big for long sets errno.
    // The int bounds also make the cast below exact.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// A hand-edited or damaged file must not give a zero-sized or absurd window.
WindowSettings loadSettings(const std::string& file) {
    WindowSettings ws;
    if (file.empty()) return ws;
    std::ifstream in(file);
    if (!in) return ws;
    std::string line;
    int w = 0, h = 0, fs = 0;
    bool haveW = false, haveH = false;
    while (std::getline(in, line)) {
        // getline keeps the carriage return of a file with Windows line ends, and parseInt would
        // refuse the value because of it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "width") haveW = parseInt(value, 200, 16384, w);
        else if (key == "height") haveH = parseInt(value, 150, 16384, h);
        else if (key == "fullscreen" && parseInt(value, 0, 1, fs)) ws.fullscreen = fs == 1;
    }
    // The size counts only as a pair. With width=1280 and height=50 the height is below 150, so
    // both stay 0 and createWindowBackend keeps the size from its options, while a fullscreen line
    // still applies.
    if (haveW && haveH) {
        ws.width = w;
        ws.height = h;
    }
    ws.found = true;
    return ws;
}

// An empty file name turns saving off. The size given is the windowed one, even in fullscreen, so
// the next run knows what to return to.
void saveSettings(const std::string& file, int w, int h, bool fullscreen) {
    if (file.empty()) return;
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        logWarning("could not write window settings %s", file.c_str());
        return;
    }
    out << "width=" << w << "\nheight=" << h << "\nfullscreen=" << (fullscreen ? 1 : 0) << "\n";
}

// ---------------------------------------------------------------- window

class WindowBackend : public Backend {
public:
    // Takes over the window and renderer. opts already holds the size chosen by
    // createWindowBackend, with saved settings applied.
    WindowBackend(SDL_Window* w, SDL_Renderer* r, WindowOptions opts, bool fullscreen)
        : window_(w), renderer_(r), device_(r), opts_(std::move(opts)), fullscreen_(fullscreen),
          start_(SDL_GetPerformanceCounter()) {
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        // In fullscreen the measured size is that of the display, so the size to return to comes
        // from the options.
        if (fullscreen_) {
            windowedW_ = opts_.width;
            windowedH_ = opts_.height;
        }
    }
    ~WindowBackend() override {
        // Settings are saved first. Then textures go before their renderer, the renderer before
        // its window, and the video subsystem last, matching its start in createWindowBackend.
        saveSettings(opts_.settingsFile, windowedW_, windowedH_, fullscreen_);
        releaseRendererResources();
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    RenderDevice* renderDevice() override { return &device_; }
    Size pixelSize() const override {
        int w = 0, h = 0;
        // Measured in pixels, which on a high DPI display can be more than the window's size in
        // points.
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return Size(float(w), float(h));
    }
    void pollEvents(InputSink& sink) override;
    void present() override { SDL_RenderPresent(renderer_); }
    double now() const override {
        // Seconds since this backend was made: counter ticks divided by ticks per second.
        return double(SDL_GetPerformanceCounter() - start_) / double(SDL_GetPerformanceFrequency());
    }
    bool isHeadless() const override { return false; }
    bool saveScreenshot(const std::string& path, std::string& error) override {
        Size px = pixelSize();
        return savePng(renderer_, int(px.width), int(px.height), path, error);
    }
    bool paceFrames() const override { return true; }

private:
    // Mouse positions are in window points; the renderer may have more pixels (high DPI).
    Vec2 toPixels(int x, int y) const {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        // In a window 1280 points wide with 2560 pixels of output, x = 100 becomes 200. The max
        // keeps a window size of 0 from dividing by zero.
        return {float(x) * float(pw) / float(std::max(ww, 1)), float(y) * float(ph) / float(std::max(wh, 1))};
    }
    void toggleFullscreen(InputSink& sink);
    void reportSize(InputSink& sink) {
        Size px = pixelSize();
        // Handlers in the sink are optional, so each is tested before it is called.
        if (sink.resized) sink.resized(int(px.width), int(px.height));
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    RenderDevice device_;
    WindowOptions opts_;
    bool fullscreen_;
    // The size to return to from fullscreen and to save. It is not updated while the window is
    // fullscreen or maximized.
    int windowedW_ = 0, windowedH_ = 0;
    // True between a reported touchBegan and its end, so the sink gets them in pairs.
    bool mouseDown_ = false;
    Uint64 start_;
};

void WindowBackend::toggleFullscreen(InputSink& sink) {
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("fullscreen: %s", SDL_GetError());
        // SDL refused the change, so the flag goes back to match the window and nothing is saved
        // or reported.
        fullscreen_ = !fullscreen_;
        return;
    }
    // A window created in fullscreen never had this size, so it is set explicitly on the way out.
    if (!fullscreen_) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    saveSettings(opts_.settingsFile, windowedW_, windowedH_, fullscreen_);
    reportSize(sink);
}

// Empties SDL's event queue and turns it into sink calls. The left mouse button acts as one finger
// with id 0, and positions are converted to pixels on the way.
void WindowBackend::pollEvents(InputSink& sink) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (sink.quit) sink.quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    if (sink.touchBegan) sink.touchBegan(0, toPixels(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement without the button held is not a touch and is not reported.
                if (mouseDown_ && sink.touchMoved) sink.touchMoved(0, toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release with no touch open is ignored, such as one that arrives after losing
                // focus has already cleared mouseDown_.
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    if (sink.touchEnded) sink.touchEnded(0, toPixels(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEWHEEL: {
                float notches = e.wheel.preciseY;
                // With reversed scrolling the system gives the opposite sign; negating it restores
                // one meaning for up.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches == 0 || !sink.zoom) break;
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                // Each notch multiplies the scale: 1 gives 1.1, 2 gives 1.21 and -1 gives about
                // 0.909, so one notch up and one down return to the start.
                sink.zoom(toPixels(mx, my), std::pow(1.1f, notches));
                break;
            }
            case SDL_KEYDOWN:
                // Without this, holding F11 would keep switching fullscreen on and off, and a held
                // back key would go back again and again.
                if (e.key.repeat) break;
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_BACKSPACE:
                    case SDLK_AC_BACK:
                        if (sink.backKey) sink.backKey();
                        break;
                    case SDLK_F11: toggleFullscreen(sink); break;
                    default: break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The driver lost what was drawn (Direct3D does on a mode change).
                if (sink.exposed) sink.exposed();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // A maximized or fullscreen size must not replace the one the user chose
                        // for the plain window.
                        if (!fullscreen_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) {
                            SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
                        }
                        reportSize(sink);
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                        // The director skips frames that look the same as the last, so it has to
                        // be told when the window's content needs drawing again.
                        if (sink.exposed) sink.exposed();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The finger cannot stay down while the window is away.
                        mouseDown_ = false;
                        // The director answers this by cancelling its touches, so no touchEnded is
                        // sent for the finger dropped above.
                        if (sink.focus) sink.focus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (sink.focus) sink.focus(true);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        // SDL may also send SDL_QUIT when the last window closes; quit only sets a
                        // flag in the director, so a second call changes nothing.
                        if (sink.quit) sink.quit();
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
}

}  // namespace

// Reads a rectangle of the output into argb, row after row without padding, so pixel (px, py) of
// the area is at py * w + px. On failure argb is empty.
bool Backend::readPixels(int x, int y, int w, int h, std::vector<uint32_t>& argb) {
    argb.clear();
    SDL_Renderer* r = sdlRenderer(this);
    const Size out = pixelSize();
    // The area must lie wholly inside the output. Subtracting w instead of adding it to x avoids
    // overflow: at 1280 wide with w = 100, x = 1180 passes and 1181 does not.
    if (!r || w <= 0 || h <= 0 || x < 0 || y < 0 || x > int(out.width) - w || y > int(out.height) - h) return false;
    SDL_RenderFlush(r);
    argb.resize(size_t(w) * size_t(h));
    const SDL_Rect area{x, y, w, h};
    if (SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) != 0) {
        argb.clear();
        return false;
    }
    return true;
}

std::unique_ptr<Backend> createHeadlessBackend(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // From here the backend owns both; on the failures above nothing is left allocated.
    return std::make_unique<HeadlessBackend>(s, r);
}

std::unique_ptr<Backend> createWindowBackend(const WindowOptions& opts) {
    WindowOptions o = opts;
    WindowSettings saved = loadSettings(o.settingsFile);
    // Testing the width is enough, since loadSettings gives both sizes or neither. A saved size
    // wins over the one in opts.
    if (saved.width > 0) {
        o.width = saved.width;
        o.height = saved.height;
    }
    // Either source can ask for fullscreen; saved settings cannot turn off a request made in opts.
    bool fullscreen = o.fullscreen || saved.fullscreen;
    if (o.width <= 0 || o.height <= 0) {
        o.width = 1280;
        o.height = 720;
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("SDL video: %s", SDL_GetError());
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it is set before any are made for this
    // renderer.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // High DPI output is why pixelSize and toPixels ask the renderer for its size instead of using
    // the window's.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                     o.height, flags);
    if (!w) {
        logError("window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w, 320, 180);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) {
        logWarning("accelerated renderer unavailable (%s); drawing in software", SDL_GetError());
        // The fallback does not ask for vsync; the main loop still sleeps between frames by its
        // own clock.
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        logError("renderer: %s", SDL_GetError());
        // Undoes the earlier steps in reverse order, after the error text has been logged.
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Passes o, not opts, so the backend knows the size that was really chosen.
    return std::make_unique<WindowBackend>(w, r, o, fullscreen);
}

}  // namespace eng
