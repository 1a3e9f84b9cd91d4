/*
 * Moves a fixed set of cloud sprites right and down across the map and puts each back at its own
 * start once it has left the area. The constructor places half of them along the left side and
 * half above, then turns on update, which does the moving.
 */
#include "effects/Clouds.h"

#include <cstdlib>

#include "app/Utility.h"
#include "ui/TouchPriority.h"

using namespace eng;

Ptr<Clouds> Clouds::create() { return make<Clouds>(); }

float Clouds::pickSpeed(float previous) {
    float s;
    do {
        // With the default fields this gives 0.3 or 0.6, so neighbouring clouds alternate.
        // speedRange must be at least 2, or the loop cannot find a different speed.
        s = static_cast<float>(std::rand() % speedRange + speedMin) * 0.3f;
    } while (s == previous);
    return s;
}

Clouds::Clouds() {
    setName("clouds");
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kAmbient);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    auto layer = Layer::create();
    addChild(layer);
    cloudLayer = layer;
    const int half = cloudCount / 2;
    float previous = 0;
    for (int i = 1; i <= half; ++i) {
        // With five clouds a side the heights are 272 apart, from 632 to 1720.
        Vec2 start(-1300, 360 + i * (1360.0f / half));
        previous = pickSpeed(previous);
        auto sp = Sprite::create(Utility::commonAssetsPath + "cloud.png");
        if (!sp) continue;
        sp->setOpacity(150);
        sp->setPosition(start);
        cloudLayer->addChild(sp);
        clouds.push_back({sp, previous, start});
    }
    previous = 0;
    for (int j = 1; j <= half; ++j) {
        Vec2 start(-1500 + j * (2140.0f / half), 1820 + static_cast<float>(std::rand() % 1000));
        previous = pickSpeed(previous);
        auto sp = Sprite::create(Utility::commonAssetsPath + "cloud.png");
        if (!sp) continue;
        sp->setOpacity(150);
        sp->setPosition(start);
        cloudLayer->addChild(sp);
        clouds.push_back({sp, previous, start});
    }
    scheduleUpdate();
}

void Clouds::update(float) {
    for (auto& c : clouds) {
        Vec2 p = c.sprite->getPosition();
        // A step per frame, whatever the time passed: speed 0.3 moves 0.6 right and 0.3 down.
        p.x += 2 * c.speed;
        p.y -= c.speed;
        if (p.x > 2780 || p.y < -1000) p = c.start;
        c.sprite->setPosition(p);
    }
}

bool Clouds::onAssignMember(Node*, const std::string& name, Node* node) {
    if (name == "mainLayer") {
        mainLayer = node;
        return true;
    }
    return false;
}

void Clouds::onNodeLoaded(Node*) {
    if (mainLayer) mainLayer->setVisible(false);
}
