#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "eng/Http.h"

namespace eng {

namespace {
// A picture this large is not a sender's picture: refused before its pixels are converted.
constexpr int kMaxSide = 2048;
}  // namespace

bool savePictureAsPng(const std::string& data, const std::string& path, std::string& error) {
    if (data.empty()) {
        error = "no picture data";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!decoded) {
        error = std::string("not a picture: ") + IMG_GetError();
        return false;
    }
    if (decoded->w <= 0 || decoded->h <= 0 || decoded->w > kMaxSide || decoded->h > kMaxSide) {
        error = "picture of " + std::to_string(decoded->w) + " x " + std::to_string(decoded->h) + " refused";
        SDL_FreeSurface(decoded);
        return false;
    }
    // Without alpha: see-through parts of the picture become white, not black.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, decoded->w, decoded->h, 24, SDL_PIXELFORMAT_RGB24);
    if (rgb) {
        SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 255, 255, 255));
        SDL_SetSurfaceBlendMode(decoded, SDL_BLENDMODE_BLEND);
        if (SDL_BlitSurface(decoded, nullptr, rgb, nullptr) != 0) {
            SDL_FreeSurface(rgb);
            rgb = nullptr;
        }
    }
    SDL_FreeSurface(decoded);
    if (!rgb) {
        error = std::string("cannot convert the picture: ") + SDL_GetError();
        return false;
    }
    // Written beside the target and renamed, so a reader never finds half a file.
    const std::string part = path + ".part";
    const bool saved = IMG_SavePNG(rgb, part.c_str()) == 0;
    SDL_FreeSurface(rgb);
    if (!saved) {
        error = "cannot write " + path + ": " + IMG_GetError();
        std::remove(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path;
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
