#include "effects/Feedback.h"

#include <algorithm>
#include <cmath>

#include "app/Utility.h"

using namespace eng;

namespace {
constexpr float kLabelScale = 0.5f;
const Color4B kPlateColour(18, 22, 30, Feedback::kPlateAlpha);
}  // namespace

Ptr<Feedback> Feedback::create() { return make<Feedback>(); }

Feedback::Feedback() { setName("feedback"); }

void Feedback::removeNotice() {
    if (label) label->removeFromParent();
    if (plate) plate->removeFromParent();
    label = nullptr;
    plate = nullptr;
    fresh_ = false;
    unscheduleAllCallbacks();
}

void Feedback::showFeedback(const std::string& text) {
    removeNotice();
    auto l = Label::createWithBMFont(Utility::fontsPath + "font.fnt", text);
    // A long text wraps at spaces rather than running off the plate and the screen.
    l->setHorizontalAlignment(TextHAlign::Center);
    if (l->getContentSize().width * kLabelScale > kMaxTextWidth) l->setDimensions(Size(kMaxTextWidth / kLabelScale, 0));
    // The middle of the design area: nodes are placed in points, whatever the window's pixels.
    Utility* u = Utility::getInstance();
    l->setPosition(u->windowWidth / 2, u->windowHeight / 2);
    l->setScale(kLabelScale);
    l->setOpacity(0);
    l->setName("feedbackLabel");
    addChild(l, 100);
    label = l;
    buildPlate();
    fresh_ = true;
    schedule([this](float dt) { fadeInStep(dt); }, "fadeIn");
}

void Feedback::dismissForPopup() {
    if (label && !fresh_) removeNotice();
}

// Solid strips, none overlapping (the plate is see-through): one for the middle and one a
// point high for each row of the rounded ends.
void Feedback::buildPlate() {
    const Size text = label->getContentSize();
    const float w = std::round(text.width * kLabelScale + 2 * kPadX);
    const float h = std::round(text.height * kLabelScale + 2 * kPadY);
    auto p = Node::create();
    p->setName("feedbackPlate");
    p->setContentSize(Size(w, h));
    p->setAnchorPoint(Vec2(0.5f, 0.5f));  // centred on the text, as the label is
    const float r = std::min(kRadius, std::floor(h / 2));
    auto strip = [&](float x, float y, float sw, float sh) {
        auto s = LayerColor::create(kPlateColour, sw, sh);
        s->setPosition(x, y);
        p->addChild(s);
    };
    strip(0, r, w, h - 2 * r);
    for (int i = 0; i < int(r); ++i) {
        const float dy = r - float(i) - 0.5f;
        const float inset = std::round(r - std::sqrt(r * r - dy * dy));
        strip(inset, h - float(i) - 1, w - 2 * inset, 1);
        strip(inset, float(i), w - 2 * inset, 1);
    }
    addChild(p, 99);
    plate = p.get();
    followLabel();
}

void Feedback::followLabel() {
    if (!label || !plate) return;
    plate->setPosition(label->getPosition());
    plate->setOpacity(label->getOpacity());
}

void Feedback::fadeInStep(float) {
    if (!label) return;
    fresh_ = false;
    if (label->getOpacity() > 195) {
        label->setOpacity(255);
        followLabel();
        unschedule("fadeIn");
        scheduleOnce([this](float) { schedule([this](float dt) { riseStep(dt); }, "rise"); }, 2.0f, "hold");
        return;
    }
    label->setOpacity(static_cast<uint8_t>(label->getOpacity() + 60));
    followLabel();
}

void Feedback::riseStep(float) {
    if (!label) return;
    label->setPositionY(label->getPositionY() + 1);
    int o = label->getOpacity() - 4;
    if (o <= 10) {
        removeNotice();
        return;
    }
    label->setOpacity(static_cast<uint8_t>(o));
    followLabel();
}
