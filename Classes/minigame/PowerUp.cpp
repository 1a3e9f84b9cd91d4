/*
 * Runs the life of one tappable item on the minigame's board: it grows in, waits, then leaves on a
 * tap or when its stay timer fires. Both exits check and set the removed flag, so the first one
 * wins and the other does nothing. They meet in transitionOut, whose shrink ends in destroyMe,
 * where the owner is told and the node leaves its parent.
 */
#include "minigame/PowerUp.h"

#include <cmath>

#include "app/Utility.h"
#include "eng/Action.h"

using namespace eng;

namespace {
const Size kPictureSize(96, 96);
}  // namespace

Ptr<PowerUp> PowerUp::create(MiniGame* owner) { return make<PowerUp>(owner); }

PowerUp::PowerUp(MiniGame* owner) : owner_(owner) { setName("powerUp"); }

const char* PowerUp::pictureOf(int k) {
    switch (k) {
        case POWERUP_EXTRA_TIME: return "watch.png";
        case POWERUP_MULTIPLIER_15X: return "2_15x.png";
        case POWERUP_MULTIPLIER_2X: return "1_2x.png";
        case POWERUP_MULTIPLIER_25X: return "3_25x.png";
        default: return "";
    }
}

void PowerUp::setPowerUp(int k, GridCell c) {
    kind = k;
    cell = c;
    auto p = MiniGame::pictureOrBlank(Utility::powerUpPath + pictureOf(k), kPictureSize);
    p->setName("powerUpPicture");
    addChild(p.get());
    picture = p.get();
}

void PowerUp::onAddedToScreen() {
    setScale(0.1f);
    runAction(ScaleTo::create(0.2f, 1.0f));
    scheduleOnce([this](float dt) { popOut(dt); }, POWERUP_STAY_TIME, kStayTimer);
}

bool PowerUp::onTap() {
    if (removed) return false;
    removed = true;
    unschedule(kStayTimer);
    transitionOut();
    return true;
}

void PowerUp::popOut(float) {
    if (removed) return;
    removed = true;
    transitionOut();
}

void PowerUp::transitionOut() {
    stopAllActions();
    runAction(Sequence::create(ScaleTo::create(0.2f, 0.1f), CallFunc::create([this] { destroyMe(); })));
}

void PowerUp::destroyMe() {
    // Holds a reference until the method ends, since the calls below may drop the last other one.
    Ptr<PowerUp> keep(this);
    removed = true;
    stopAllActions();
    unscheduleAllCallbacks();
    if (!cellGiven_) {
        cellGiven_ = true;
        if (owner_) owner_->removePowerUp(this);
    }
    removeFromParent();
}

bool PowerUp::hitTest(const Vec2& p) const {
    if (!picture) return false;
    const Vec2 c = convertToWorldSpace(picture->getPosition());
    const Size s = picture->getContentSize();
    // Half the size each way from the centre: a picture 96 wide is hit up to 48 units left or
    // right, edges included.
    return std::fabs(p.x - c.x) <= s.width / 2 && std::fabs(p.y - c.y) <= s.height / 2;
}
