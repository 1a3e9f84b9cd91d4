/*
 * Declares the cloud layer, which also receives nodes from a loaded scene and hides that scene's
 * "mainLayer". It lets touches through to whatever lies below.
 */
#pragma once
// Clouds drifting over the map, from the lower left to the upper right and round again.
#include <vector>

#include "eng/Layer.h"
#include "eng/SceneReader.h"
#include "eng/Sprite.h"

class Clouds : public eng::Layer, public eng::MemberAssigner, public eng::NodeLoaderListener {
public:
    static eng::Ptr<Clouds> create();
    Clouds();
    void update(float dt) override;
    bool onTouchBegan(eng::Touch*) override { return false; }
    bool onAssignMember(eng::Node* owner, const std::string& name, eng::Node* node) override;
    void onNodeLoaded(eng::Node* node) override;

    struct Cloud {
        // Not owned; the sprite lives as a child of cloudLayer.
        eng::Sprite* sprite;
        float speed;
        eng::Vec2 start;
    };
    eng::Layer* cloudLayer = nullptr;
    eng::Node* mainLayer = nullptr;
    // Split into two equal halves, so an odd count loses one.
    int cloudCount = 10;
    int speedMin = 1;
    int speedRange = 2;
    std::vector<Cloud> clouds;

private:
    float pickSpeed(float previous);
};
