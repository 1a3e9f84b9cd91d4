#pragma once
// One power-up on the minigame's board: it waits a few seconds to be tapped, then leaves.
#include "eng/Sprite.h"
#include "minigame/MiniGame.h"

class PowerUp : public eng::Sprite {
public:
    static eng::Ptr<PowerUp> create(MiniGame* owner);
    explicit PowerUp(MiniGame* owner);

    // The picture on the board of each kind.
    static const char* pictureOf(int kind);

    void setPowerUp(int kind, GridCell cell);
    void onAddedToScreen();
    // Tapped: it leaves the board; true the first time only (its effect is applied once).
    bool onTap();
    // Its stay is over: it leaves untapped.
    void popOut(float dt);
    void transitionOut();
    void destroyMe();
    bool hitTest(const eng::Vec2& worldPoint) const;

    int kind = POWERUP_EXTRA_TIME;
    bool removed = false;
    GridCell cell;
    eng::Sprite* picture = nullptr;

    static constexpr const char* kStayTimer = "powerUpStay";

private:
    MiniGame* owner_;
    bool cellGiven_ = false;
};
