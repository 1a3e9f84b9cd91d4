#pragma once
// What the engine's opaque platform handles are underneath: SDL objects. For the engine's
// own sources, and for the white-box tests and benchmarks that draw or read back through
// SDL directly; it is on no public include path.
#include <SDL.h>

#include <string>

#include "eng/Backend.h"
#include "eng/Ref.h"
#include "eng/Texture.h"

namespace eng {

// A backend's drawing surface. The backend owns it and the SDL renderer it names.
class RenderDevice {
public:
    explicit RenderDevice(SDL_Renderer* r) : sdl(r) {}
    SDL_Renderer* const sdl;
};

// A texture's picture on the device; null once the device that made it has gone.
class NativeTexture {
public:
    SDL_Texture* sdl = nullptr;
};

inline SDL_Renderer* sdlRenderer(RenderDevice* d) { return d ? d->sdl : nullptr; }
inline SDL_Renderer* sdlRenderer(Backend* b) { return b ? sdlRenderer(b->renderDevice()) : nullptr; }
inline SDL_Texture* sdlTexture(const Texture2D* t) { return t && t->native() ? t->native()->sdl : nullptr; }

// A texture of the surface's pixels on the running backend's device (the surface stays the
// caller's). Null without a device or when SDL refuses: the reason goes to `why` when given,
// else to the log as a warning.
Ptr<Texture2D> textureFromSurface(SDL_Surface* s, const std::string& key, std::string* why = nullptr);

}  // namespace eng
