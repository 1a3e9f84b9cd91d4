#pragma once
// The items menu of attribute research: it slides in from the left over the research screen,
// lists what the next level of an attribute needs against what is held, lets the player ask
// friends for an item, and on an upward swipe pays the items and starts the research.
#include <vector>

#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"
#include "state/GameClass.h"
#include "ui/XTLayer.h"

class ResearchPopup;

class SlideInMenu : public eng::Layer, public XTLayer::SwipeOwner {
public:
    static constexpr int kStripOwnerKind = 13;
    static constexpr float kSlideStep = 20;
    static constexpr float kFlyStep = 15;

    static eng::Ptr<SlideInMenu> create();
    SlideInMenu();

    void initializeMenu(int tag, ResearchPopup* popup);
    // 1 (finger moved up): pay and start; others are ignored.
    void swipeCallBack(int code) override;
    void requestThisItem(eng::ControlButton* button);
    void removePopup();

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void update(float dt) override;
    void onExit() override;

    ResearchPopup* researchPopup = nullptr;
    int researchTag = 0;
    eng::Sprite* panel = nullptr;
    XTLayer* strip = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Label* titleLabel = nullptr;
    std::vector<GameClass::ResearchItemStruct> neededItems;
    std::vector<eng::Label*> countLabels;
    bool enoughItems = true;
    bool sliding = false;
    std::vector<eng::Sprite*> flyingIcons;
    std::vector<eng::Vec2> missingSpots;
    eng::Vec2 flyTarget;
    int phase2Delay = 40;

    // Where the menu is: coming in, open, going out, paying (icons flying).
    enum Phase { SLIDING_IN, OPEN, SLIDING_OUT, FLYING_IN, FLYING_WAIT, FLYING_OUT, DONE };
    Phase phase = SLIDING_IN;

private:
    eng::Vec2 inPanel(float px, float py) const;
    void startPayAnimation();
    void glitter();
    bool paidNotStarted_ = false;
    eng::Vec2 touchStart_;
    bool touchMoved_ = false;
};
