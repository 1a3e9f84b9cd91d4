// A big picture's note of visible cells (eng/VisibleCells.h), as the texture cache reads it
// beside a PNG file. The input is read as a note: one that reads must agree with itself (its
// cells for its size, a range over the whole picture showing when any cell does). Then its
// first 32 bytes become the cells of a note made right for a 512 x 512 picture in the scratch
// folder, and the picture is drawn where the next bytes say (position, scale, turn, flips).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/VisibleCells.h"

namespace {
constexpr int kSide = 512;  // 16 x 16 cells: 32 bytes of bits

void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char(v >> (8 * i));
}

void checkRead(const std::string& bytes) {
    eng::VisibleCells cells;
    std::string why;
    if (!cells.parse(bytes, why)) {
        if (why.empty() || cells.cols() != 0) std::abort();
        return;
    }
    const int c = eng::VisibleCells::kCell;
    if (cells.cols() * c < cells.width() || (cells.cols() - 1) * c >= cells.width() || cells.rows() * c < cells.height() ||
        (cells.rows() - 1) * c >= cells.height())
        std::abort();
    bool any = false;
    for (int r = 0; r < cells.rows(); ++r)
        for (int k = 0; k < cells.cols(); ++k) any = any || cells.shows(k, r);
    if (cells.anyShows(0, 0, cells.width(), cells.height()) != any) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string png = [] {
        fuzz::startInScratch();
        const std::string file = fuzz::scratchDir() + "big.png";
        fuzz::writePicture(file, kSide, kSide);
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkRead(bytes);

    std::string note = "CELL";
    note += char(1), note += char(eng::VisibleCells::kCell), note += '\0', note += '\0';
    put32(note, kSide);
    put32(note, kSide);
    put32(note, uint32_t(png.size()));
    put32(note, 0);
    put32(note, eng::VisibleCells::crc32(png.data(), png.size()));
    std::string bits = bytes.substr(0, 32);
    bits.resize(32, '\0');
    note += bits;
    put32(note, eng::VisibleCells::crc32(note.data(), note.size()));
    fuzz::writeFile(fuzz::scratchDir() + "big.png.cells", note);

    eng::TextureCache* cache = eng::TextureCache::getInstance();
    cache->removeAll();
    eng::Texture2D* tex = cache->addImage("big.png");
    if (!tex || !tex->isPending() || !tex->visibleCells()) std::abort();  // the note is of this very file
    auto at = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
    auto sprite = eng::Sprite::createWithTexture(tex);
    sprite->setPosition(float(int(at(32) | at(33) << 8) - 32768) / 16, float(int(at(34) | at(35) << 8) - 32768) / 16);
    sprite->setScale(float(at(36)) / 32);
    sprite->setRotation(float(at(37)) * 1.5f);
    sprite->setFlippedX(at(38) & 1);
    sprite->setFlippedY(at(38) & 2);
    auto layer = eng::Layer::create();
    layer->addChild(sprite.get());
    fuzz::drawOnce(layer.get());
    return 0;
}
