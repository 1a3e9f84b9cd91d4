#pragma once
// Draws textured and coloured geometry in design points onto the backend's SDL renderer.
// Consecutive quads of one texture and blend mode go out in one SDL_RenderGeometry call; on
// SDL's software renderer upright and turned pictures go out as copies instead, upright ones
// cut down to the part the output (or clip) can show.
#include <vector>

#include "eng/Types.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace eng {

class Texture2D;

enum class BlendMode { Normal, Additive };

struct RenderStats {
    int quads = 0;
    // Runs of quads sharing a texture, blend mode and clip: SDL geometry submissions this
    // frame (on SDL's software renderer upright and turned quads go out as copies instead).
    int batches = 0;
    int culled = 0;  // quads skipped because they were off screen
};

class Renderer {
public:
    // `sdl` must outlive the renderer, which keeps scratch textures on it.
    Renderer(SDL_Renderer* sdl, Size designSize);
    ~Renderer();
    SDL_Renderer* sdl() const { return sdl_; }

    // Called when the output size changes; design points stretch over the whole output.
    void setOutputSize(int pixelWidth, int pixelHeight);
    Size getDesignSize() const { return design_; }
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    Vec2 designToPixels(Vec2 p) const;  // y flipped: design (0,0) is the bottom left
    Vec2 pixelsToDesign(Vec2 px) const;

    void beginFrame(Color4B clear);
    // A textured quad: `src` in texture pixels, drawn over the content rect (0,0,w,h)
    // mapped through `toWorld`. flipX/flipY mirror the texture inside the rect. `rotated`:
    // the texels sit in the sheet turned 90 degrees clockwise, `src` giving the upright size.
    void drawQuad(Texture2D* tex, const Rect& src, const Size& contentSize, const AffineTransform& toWorld,
                  Color4B tint, bool flipX = false, bool flipY = false, bool rotated = false);
    // A quad covering `dst` (content space) showing `src` texels: for 9-slice and bars.
    void drawQuadPart(Texture2D* tex, const Rect& src, const Rect& dst, const AffineTransform& toWorld,
                      Color4B tint);
    void drawSolidRect(const Rect& rect, const AffineTransform& toWorld, Color4B color);
    // Triangles in content space with per-vertex texture coords (0..1) or no texture.
    void drawTriangles(Texture2D* tex, const std::vector<Vec2>& pos, const std::vector<Vec2>& uv,
                       const AffineTransform& toWorld, Color4B tint);
    // Applies to what is drawn next, until changed.
    void setBlendMode(BlendMode m);
    BlendMode getBlendMode() const { return blend_; }
    // Clipping to a rect in design points (nestable).
    void pushClip(const Rect& designRect);
    void popClip();
    void flush();
    void endFrame();

    const RenderStats& stats() const { return stats_; }

private:
    struct PixelRect { float x0, y0, x1, y1; };
    struct Area { int x0, y0, x1, y1; };  // whole pixels
    void updateOutputSize();
    bool culled(const Vec2* px, int n);
    void beginBatch(SDL_Texture* tex);
    void beginCopy(SDL_Texture* tex);
    void joinRun(SDL_Texture* tex);
    Area drawArea() const;
    void applyClip();
    void snapUpright(Vec2* px) const;
    bool copyTurnedQuad(Texture2D* tex, const Rect& src, const Vec2* px, Color4B tint, bool flipX, bool flipY);
    bool copyUprightQuad(Texture2D* tex, const Rect& src, const Vec2* px, Color4B tint, bool flipX, bool flipY);
    bool scaleThroughScratch(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, Color4B tint);
    SDL_Renderer* sdl_;
    bool software_ = false;  // SDL's software renderer: upright and turned quads go out as copies
    Size design_;
    int outW_ = 0, outH_ = 0;
    float sx_ = 1, sy_ = 1;
    RenderStats stats_;
    SDL_Texture* batchTex_ = nullptr;
    BlendMode blend_ = BlendMode::Normal, batchBlend_ = BlendMode::Normal;
    // The run of quads the last one belonged to, for the batch count.
    bool inRun_ = false;
    SDL_Texture* runTex_ = nullptr;
    BlendMode runBlend_ = BlendMode::Normal;
    std::vector<float> xy_;  // pixels
    std::vector<float> uv_;
    std::vector<Color4B> col_;
    std::vector<int> idx_;
    std::vector<Vec2> triPx_;
    std::vector<PixelRect> clips_;  // pixels, already intersected with their parents
    // Render targets that scaled copies are stretched into before being blended (software
    // path), one per texel format, grown as needed.
    struct Scratch { unsigned format; int w, h; SDL_Texture* tex; };
    std::vector<Scratch> scratch_;
};

}  // namespace eng
