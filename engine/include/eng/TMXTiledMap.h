#pragma once
// Tile maps as the Tiled editor saves them (.tmx): orthogonal or isometric, tile layers in
// CSV, base64 (raw, zlib or gzip) or XML cells, tilesets embedded or in .tsx files, each
// either one picture cut into tiles or a collection of pictures, and the flip bits of the
// tile ids. A layer draws only the cells that show on screen, straight from its grid: no
// node per tile.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

// Bits Tiled keeps in the top of a cell's tile id.
constexpr uint32_t kTMXFlippedHorizontally = 0x80000000u;
constexpr uint32_t kTMXFlippedVertically = 0x40000000u;
constexpr uint32_t kTMXFlippedDiagonally = 0x20000000u;
constexpr uint32_t kTMXRotatedHexagonal120 = 0x10000000u;  // hexagonal maps only; ignored
constexpr uint32_t kTMXFlagsMask = 0xF0000000u;

enum class TMXOrientation { Orthogonal, Isometric };

struct TMXTileset {
    uint32_t firstGid = 1;
    std::string name;
    Size tileSize;       // pixels of one tile in the picture
    int spacing = 0, margin = 0, columns = 0, tileCount = 0;
    Vec2 tileOffset;     // pixels, x to the right and y downwards, as Tiled writes it
    Ptr<Texture2D> image;                      // one picture cut into tiles
    std::map<uint32_t, Ptr<Texture2D>> tiles;  // or one picture per tile (collection)
    // Which picture and which texels show tile `localId`; false when it has none.
    bool lookup(uint32_t localId, Texture2D** tex, Rect* src) const;
};

// What a layer draws for one cell: the picture, its texels and where they go in the
// layer's space (y up), with the flips of the cell.
struct TMXTileQuad {
    int x = 0, y = 0;  // the cell
    Texture2D* texture = nullptr;
    Rect src;          // texels of the unflipped picture
    Rect dst;          // content space, the size as shown (width and height swap on a diagonal flip)
    bool flipX = false, flipY = false, diagonal = false;
};

class TMXTiledMap;

class TMXLayer : public Node {
public:
    TMXLayer(TMXTiledMap* map, std::string name, int width, int height);

    const std::string& getLayerName() const { return name_; }
    Size getLayerSize() const { return Size(float(width_), float(height_)); }
    // The tile id of a cell without its flip bits (0: empty, or outside the layer).
    uint32_t getTileGIDAt(const Vec2& cell, uint32_t* flags = nullptr) const;
    // `gid` may carry flip bits. Ignored outside the layer.
    void setTileGID(uint32_t gid, const Vec2& cell);
    // Layer-space point of a cell: the top corner of an isometric diamond, the top-left
    // corner of an orthogonal cell.
    Vec2 getPositionAt(const Vec2& cell) const;

    // Every cell whose picture may show inside `visible` (layer space), in the order it is
    // drawn; the pictures of the cells passed lie inside or across it.
    void forEachTileIn(const Rect& visible, const std::function<void(const TMXTileQuad&)>& fn) const;
    // How many cells the last draw sent to the renderer.
    int getDrawnTileCount() const { return drawn_; }

    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) override;

    // Raw cells, row by row (index y * width + x), flip bits included.
    std::vector<uint32_t> cells;

private:
    friend class TMXTiledMap;
    TMXTiledMap* map_;
    std::string name_;
    int width_, height_;
    int drawn_ = 0;
};

class TMXTiledMap : public Node {
public:
    // Null when the file can't be read or isn't a map we draw, the reason in lastError()
    // (eng/LoadError.h).
    static Ptr<TMXTiledMap> create(const std::string& tmxFile);
    // From text; relative tileset and picture paths start at `folder`.
    static Ptr<TMXTiledMap> createWithXML(const std::string& xml, const std::string& folder);
    static const std::string& lastError();

    TMXLayer* getLayer(const std::string& name) const;
    const std::vector<TMXLayer*>& getLayers() const { return layers_; }
    Size getMapSize() const { return mapSize_; }    // tiles
    Size getTileSize() const { return tileSize_; }  // pixels
    TMXOrientation getMapOrientation() const { return orientation_; }
    const std::vector<TMXTileset>& getTilesets() const { return tilesets_; }
    // The tileset holding `gid` (flip bits removed), or null.
    const TMXTileset* tilesetFor(uint32_t gid) const;

private:
    friend class TMXLayer;
    bool load(const std::string& xml, const std::string& folder, const std::string& what);

    TMXOrientation orientation_ = TMXOrientation::Isometric;
    Size mapSize_, tileSize_;
    std::vector<TMXTileset> tilesets_;
    std::vector<TMXLayer*> layers_;  // children, in file order
    // The largest picture and offsets of any tileset, for the on-screen range.
    Size largestTile_;
    Vec2 largestOffset_;
};

}  // namespace eng
