#pragma once
// Writes small PNG fixtures: a transparent picture with solid rectangles painted on it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

struct Paint {
    SDL_Rect area;
    Uint32 argb;
};

inline void writePng(const std::filesystem::path& file, int w, int h, std::initializer_list<Paint> paints) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0);
    for (auto& p : paints) SDL_FillRect(s, &p.area, p.argb);
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
}
