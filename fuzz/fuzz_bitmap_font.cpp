// AngelCode bitmap fonts (.fnt) through eng::Label. The font is read from the scratch
// folder, where "font.png" is its page picture; texts are laid out with it the ways the
// game's labels are (one line, wrapped, each alignment, UTF-8 and broken UTF-8) and drawn.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "eng/Widgets.h"

namespace {

void setUp() {
    fuzz::startInScratch();
    fuzz::writePicture(fuzz::scratchDir() + "font.png", 256, 256);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    eng::Label::purgeCachedBitmapFonts();
    fuzz::writeFile(fuzz::scratchDir() + "font.fnt", data, size);

    auto layer = eng::Layer::create();
    const char* texts[] = {"", "Coins: 1,000", "two words\nand a second line", "caf\xc3\xa9 \xe2\x82\xac 5",
                           "broken \xc3 \xff\xfe end", "  lead and trail  "};
    const eng::TextHAlign aligns[] = {eng::TextHAlign::Left, eng::TextHAlign::Center, eng::TextHAlign::Right};
    int i = 0;
    for (const char* text : texts) {
        auto label = eng::Label::createWithBMFont("font.fnt", text);
        label->setHorizontalAlignment(aligns[i++ % 3]);
        layer->addChild(label.get());
        auto wrapped = eng::Label::createWithBMFont("font.fnt", text);
        wrapped->setDimensions(eng::Size(40, 0));
        wrapped->setPosition(200, 300);
        layer->addChild(wrapped.get());
    }
    fuzz::drawOnce(layer.get());
    return 0;
}
