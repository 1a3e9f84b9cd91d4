// Tiled maps through eng::TMXTiledMap: CSV, XML and base64 cells (raw, zlib, gzip), embedded
// and .tsx tilesets, picture and collection tilesets. The map's pictures and a .tsx are in
// the folder the map is read from; the loaded map is walked and drawn.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "eng/TMXTiledMap.h"

namespace {

void setUp() {
    fuzz::startInScratch();
    const std::string dir = fuzz::scratchDir();
    fuzz::writePicture(dir + "ground_tiles.png", 768, 96);  // the shipped maps' tileset
    fuzz::writePicture(dir + "tiles.png", 128, 64);
    fuzz::writePicture(dir + "tree.png", 64, 96);
    fuzz::writePicture(dir + "rock.png", 32, 32);
    fuzz::writeFile(dir + "ground.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset name="ground" tilewidth="32" tileheight="16" tilecount="8" columns="4" spacing="0" margin="0">
 <tileoffset x="0" y="4"/>
 <image source="tiles.png" width="128" height="64"/>
</tileset>)");
    fuzz::writeFile(dir + "props.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset name="props" tilewidth="64" tileheight="96" tilecount="2" columns="0">
 <tile id="0"><image source="tree.png" width="64" height="96"/></tile>
 <tile id="1"><image source="rock.png" width="32" height="32"/></tile>
</tileset>)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    static const std::string folder = fuzz::scratchDir().substr(0, fuzz::scratchDir().size() - 1);
    eng::Ptr<eng::TMXTiledMap> map = eng::TMXTiledMap::createWithXML(xml, folder);
    if (!map) return 0;
    const eng::Size whole = map->getContentSize();
    const eng::Size ms = map->getMapSize();
    for (eng::TMXLayer* layer : map->getLayers()) {
        // What the world asks of a layer: cells at the corners (and just outside), their
        // positions, a change of one cell, and the cells in a screen's worth of the map.
        for (eng::Vec2 cell : {eng::Vec2(0, 0), eng::Vec2(ms.width - 1, ms.height - 1), eng::Vec2(-1, 0),
                               eng::Vec2(ms.width, ms.height), eng::Vec2(ms.width / 2, ms.height / 2)}) {
            uint32_t flags = 0;
            uint32_t gid = layer->getTileGIDAt(cell, &flags);
            layer->setTileGID(gid | flags, cell);
            (void)layer->getPositionAt(cell);
            (void)map->tilesetFor(gid);
        }
        int seen = 0;
        for (eng::Vec2 at : {eng::Vec2(0, 0), eng::Vec2(whole.width / 2, whole.height / 2),
                             eng::Vec2(whole.width - 1280, whole.height - 720)})
            layer->forEachTileIn(eng::Rect(at.x, at.y, 1280, 720), [&](const eng::TMXTileQuad&) { ++seen; });
    }
    fuzz::drawOnce(map.get());
    return 0;
}
