#pragma once
// The second-zone tutorial: an overlay over the map and the HUD that takes every touch its own
// buttons do not, and walks the player through three steps (41 greeting, 42 the zone button,
// 43 the west zone's team). It runs once, from the level-up that opens the zone.
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"

class TutorialLayer : public eng::Layer {
public:
    static constexpr int FIRST_STEP = 41;
    static constexpr int LAST_STEP = 43;

    static eng::Ptr<TutorialLayer> create();
    TutorialLayer();

    // Enters a step of the second-zone tutorial (41-43) and stores it.
    void gotoStep(int step);
    // The step after `step`: the last one stays where it is.
    static int getNextStep(int step);
    int currentStep() const { return step; }

    bool onTouchBegan(eng::Touch*) override { return true; }
    void onExit() override;

    // What the overlay keeps across steps.
    eng::Label* textLabel = nullptr;
    eng::Sprite* arrow = nullptr;
    std::vector<eng::Label*> hudFigures;

private:
    void clearStep();
    void endTutorial();
    eng::Sprite* addPicture(const std::string& file, eng::Vec2 pos, bool flipped, int z, const std::string& name);
    eng::ControlButton* addButton(const std::string& normal, const std::string& over, const std::string& disabled,
                                  eng::Vec2 pos, const std::string& title, const std::string& name);
    void showText(const std::string& text, eng::Vec2 pos);
    void setFiguresVisible(bool v);
    void swingArrow(float dt);
    // A point given in hundredths of the screen's width and height.
    eng::Vec2 at(float xPercent, float yPercent) const;

    int step = 0;
    std::vector<eng::Node*> stepNodes_;  // what the current step added (gone at the next)
    eng::Vec2 arrowBase_;
    eng::Vec2 arrowAxis_;
    float arrowOffset_ = 0, arrowDirection_ = 1;
    bool ended_ = false;
};
