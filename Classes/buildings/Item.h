#pragma once
// The bonus item a factory drops when a batch finishes: it jumps out of the factory, bobs on
// the map for a while and fades. The reward was granted when it was picked; tapping it only
// sends it away sooner.
#include <string>

#include "eng/Layer.h"
#include "eng/Types.h"
#include "eng/Widgets.h"

class Item : public eng::Node {
public:
    static eng::Ptr<Item> create();
    Item();
    bool init();

    // Builds its button from the item's picture and puts it on the map at `start`; `angle`
    // (radians) is the direction of the jump.
    void setItemData(const std::string& name, const eng::Vec2& start, float angle);
    // The 0.01 s motion step.
    void update1(float dt);
    // The fading jitter at the end of its life; removes it from the map at the end.
    void collectItem();
    void itemTapped();
    bool isGone() const { return gone; }

    static constexpr const char* kTimer = "itemMotion";

    std::string itemName;
    float angle = 0;
    eng::Vec2 startPoint;
    eng::ControlButton* button = nullptr;
    float life = 10;
    float lift = 1.0f;
    float speedX = 5, speedY = 10;
    float gravity = 0;
    float bobSpeed = 0.3f;
    float opacity = 255;
    bool bobbing = false;
    float floorY = 0, ceilingY = 0;
    bool gone = false;
};
