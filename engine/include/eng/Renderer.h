#pragma once
// Draws textured and coloured geometry in design points onto the backend's device.
// Consecutive quads of one texture and blend mode go out in one geometry submission; on the
// software device upright and turned pictures go out as copies instead, upright ones cut
// down to the part the output (or clip) can show.
#include <memory>
#include <vector>

#include "eng/Types.h"

namespace eng {

class RenderDevice;
class Texture2D;

enum class BlendMode { Normal, Additive };

struct RenderStats {
    int quads = 0;
    // Runs of quads sharing a texture, blend mode and clip: geometry submissions this frame
    // (on the software device upright and turned quads go out as copies instead).
    int batches = 0;
    int culled = 0;  // quads skipped because they were off screen
};

class Renderer {
public:
    // `device` must outlive the renderer, which keeps scratch pictures on it. Without one
    // the renderer keeps its geometry but draws nothing.
    Renderer(RenderDevice* device, Size designSize);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Called when the output size changes; design points stretch over the whole output.
    void setOutputSize(int pixelWidth, int pixelHeight);
    Size getDesignSize() const;
    int outputWidth() const;
    int outputHeight() const;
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
    BlendMode getBlendMode() const;
    // Clipping to a rect in design points (nestable).
    void pushClip(const Rect& designRect);
    void popClip();
    void flush();
    void endFrame();

    // Everything drawn from the frame's start to endKeptSection() is kept in a picture of the
    // output between frames; a later frame draws again only the pixels under what changed
    // and puts the picture on the output in one opaque copy. The frame is bit for bit the
    // one a whole draw gives. One section a frame, not inside a clip; where the device cannot
    // draw into pictures the frame is drawn whole.
    void beginKeptSection();
    void endKeptSection();
    // On by default; off draws every frame whole (to compare the two).
    void setFrameKeeping(bool on);
    bool keepsFrames() const;

    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
