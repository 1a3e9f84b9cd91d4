#include "effects/Feedback.h"

#include "app/Utility.h"

using namespace eng;

Ptr<Feedback> Feedback::create() { return make<Feedback>(); }

Feedback::Feedback() { setName("feedback"); }

void Feedback::showFeedback(const std::string& text) {
    if (label) {
        label->removeFromParent();
        label = nullptr;
    }
    unscheduleAllCallbacks();
    auto l = Label::createWithBMFont(Utility::fontsPath + "font.fnt", text);
    // The middle of the design area: nodes are placed in points, whatever the window's pixels.
    Utility* u = Utility::getInstance();
    l->setPosition(u->windowWidth / 2, u->windowHeight / 2);
    l->setScale(0.5f);
    l->setOpacity(0);
    l->setName("feedbackLabel");
    addChild(l, 100);
    label = l;
    schedule([this](float dt) { fadeInStep(dt); }, "fadeIn");
}

void Feedback::fadeInStep(float) {
    if (!label) return;
    if (label->getOpacity() > 195) {
        label->setOpacity(255);
        unschedule("fadeIn");
        scheduleOnce([this](float) { schedule([this](float dt) { riseStep(dt); }, "rise"); }, 2.0f, "hold");
        return;
    }
    label->setOpacity(static_cast<uint8_t>(label->getOpacity() + 60));
}

void Feedback::riseStep(float) {
    if (!label) return;
    label->setPositionY(label->getPositionY() + 1);
    int o = label->getOpacity() - 4;
    if (o <= 10) {
        label->removeFromParent();
        label = nullptr;
        unschedule("rise");
        return;
    }
    label->setOpacity(static_cast<uint8_t>(o));
}
