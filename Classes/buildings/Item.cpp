/*
 * Animates a bonus icon on the map with a single timer that drives a jump, a bobbing phase and a
 * fade. The phases are chosen by two counters, lift and life, which shrink by a fixed amount per
 * step, so timing depends on the number of ticks and not on elapsed time. A tap only shortens
 * life, and the timer then carries out the fade and the removal.
 */
#include "buildings/Item.h"

#include <algorithm>
#include <cmath>

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "eng/Director.h"
#include "ui/TouchPriority.h"
#include "world/World.h"

using namespace eng;

namespace {
constexpr float kTick = 0.01f;
constexpr float kLiftStep = 0.045f;
constexpr float kLifeStep = 0.045f;
constexpr int kItemZ = 4000001;
}  // namespace

Ptr<Item> Item::create() {
    Ptr<Item> i(new Item());
    i->init();
    return i;
}

Item::Item() = default;

bool Item::init() {
    life = 10;
    lift = 1.0f;
    speedX = 5;
    speedY = 10;
    gravity = 0;
    bobSpeed = 0.3f;
    opacity = 255;
    return true;
}

void Item::setItemData(const std::string& name, const Vec2& start, float a) {
    itemName = name;
    startPoint = start;
    angle = a;
    const std::string picture = name == "conmat" ? Utility::commonAssetsPath + "construction_icon.png"
                                                 : Utility::researchMaterialIconPath + name + ".png";
    auto bg = Scale9Sprite::create(picture);
    if (!bg) bg = Scale9Sprite::create("");
    auto b = ControlButton::create(bg.get());
    b->setAdjustBackgroundImage(false);
    if (bg) b->setPreferredSize(bg->getOriginalSize());
    b->setZoomOnTouchDown(false);
    b->setName("bonusItem");
    b->setTouchPriority(touchpriority::kMapButton);
    Item* self = this;
    b->setTouchUpInside([self](ControlButton*) { self->itemTapped(); });
    if (name != "conmat") b->setScale(1.5f);
    addChild(b, 0);
    button = b;
    setPosition(start);
    // An item that already has a parent is left where it is.
    if (!getParent())
        if (World* w = buildingsupport::world()) w->addChild(this, kItemZ);
    schedule([self](float dt) { self->update1(dt); }, kTimer, kTick);
}

void Item::update1(float) {
    if (gone) return;
    if (life <= 1) {
        collectItem();
        return;
    }
    Vec2 p = getPosition();
    // The jump lasts 23 steps (1 / 0.045, rounded up). The motion is subtracted, so angle 0 drifts
    // left, and a negative sine lifts the item. With a sine of -1 it rises 10 points at first,
    // stands still on the 11th step as gravity reaches 10, then falls.
    if (lift > 0) {
        p.x -= speedX * std::cos(angle);
        p.y -= speedY * std::sin(angle) + gravity;
        gravity += 1;
        lift -= kLiftStep;
    } else {
        if (!bobbing) {
            bobbing = true;
            // Taken once, where the jump ended; the item then swings within the 6 points above it.
            floorY = p.y;
            ceilingY = floorY + 6;
        }
        p.y += bobSpeed;
        if (p.y <= floorY || p.y >= ceilingY) bobSpeed = -bobSpeed;
    }
    setPosition(p);
    life -= kLifeStep;
}

void Item::collectItem() {
    // Flipping the sign at each call shakes the item by 1.5 points up and down.
    bobSpeed = -bobSpeed;
    setPosition(getPosition() + Vec2(0, 5 * bobSpeed));
    opacity = std::max(0.0f, opacity - 10);
    if (button) button->setOpacity(static_cast<uint8_t>(opacity));
    life -= kLifeStep;
    if (life > 0) return;
    gone = true;
    unschedule(kTimer);
    // Removed from inside its own timer: held to the end of the frame.
    releaseAfterFrame(this);
    removeFromParent();
}

void Item::itemTapped() {
    // Below the limit of 1, so the next tick starts the fade, even in mid-jump. An item already
    // fading keeps its lower value.
    if (life > 0.9f) life = 0.9f;
}
