#pragma once
// The first-run tutorial picture pages: one page per step from "tutorial.ccbi", the step
// script that moves between them, and the few pieces made in code (copies of the HUD
// figures, step 3's construction, step 15's certificate, the fake countdowns).
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/SceneReader.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"

using TutorialFlow = int;

class TutorialScreen : public eng::Layer,
                       public eng::MemberAssigner,
                       public eng::SelectorResolver,
                       public eng::NodeLoaderListener {
public:
    static constexpr TutorialFlow TUTORIAL_LAST_STEP = 39;
    static constexpr TutorialFlow TUTORIAL_DONE_STEP = 40;
    // Page children by tag.
    static constexpr int kTextTag = 100, kNextTag = 200;
    static constexpr int kArrowLeftTag = 300, kArrowRightTag = 301, kArrowUpTag = 303;

    static eng::Ptr<TutorialScreen> create();
    TutorialScreen();

    // Whether the pages are on the scene and the tutorial has not ended (the HUD, the map,
    // the quest list, the swipe strips and the minigame's certificates are held meanwhile).
    bool isShowingPage() const;

    // Enters a first-run step, does its work and stores it.
    void jumpToStep(TutorialFlow step);
    static TutorialFlow getNextStep(TutorialFlow step);
    // Hides every page except the three empty ones of steps 10-12.
    void disableAllLayers();
    void showArrow(int tag);

    void createConstructionAnim(const eng::Vec2& point);
    void constructionComplete();
    void smokeEffectComplete();
    void showResearchAnimation();
    void addLoadingBar(eng::Label* label, const eng::Vec2& point, float from, float to, float seconds);
    void removeLoadingBar();
    void fakeTimer(float dt);

    void onButtonPressed(eng::ControlButton* sender);

    bool onAssignMember(eng::Node* owner, const std::string& memberName, eng::Node* node) override;
    std::function<void(eng::ControlButton*)> onResolveControlSelector(const std::string& selector) override;
    void onNodeLoaded(eng::Node* node) override;
    void onEnter() override;
    void onExit() override;

    // What the tests and the dump look at.
    const std::vector<eng::Node*>& pages() const { return pages_; }
    eng::Node* basePicture() const { return basePicture_; }
    eng::Label* textLabel() const { return textLabel_; }
    eng::Node* currentArrow() const { return currentArrow_; }
    eng::Label* countdownLabel() const { return countdownLabel_; }
    const std::vector<eng::Label*>& hudFigures() const { return hudFigures_; }
    eng::Node* constructionNode() const { return constructionNode_; }
    eng::Sprite* certificateAnimation() const { return certificateAnim_; }
    int fakeCounter() const { return fakeCounter_; }
    // The arrow tag a step shows (0: none), and the Tutorial text it sets (-1: none).
    static int arrowTagFor(TutorialFlow step);
    static int textIndexFor(TutorialFlow step);

private:
    void makeHudFigures();
    void showHudFigures(bool show);
    void holdTouches(bool hold);
    void setText(const std::string& text);
    void stopArrow();
    void closeTutorialMiniGame();
    void endTutorial();

    std::vector<eng::Node*> pages_;
    std::vector<eng::Ptr<eng::Layer>> emptyPages_;  // added to the layer once it has loaded
    eng::Node* basePicture_ = nullptr;
    eng::Label* textLabel_ = nullptr;
    eng::Node* currentArrow_ = nullptr;
    eng::Vec2 arrowHome_;
    std::vector<eng::Label*> hudFigures_;
    std::vector<eng::Node*> hiddenHudLabels_;  // the HUD's own figures under the copies
    eng::Node* constructionNode_ = nullptr;
    eng::Sprite* smokeNode_ = nullptr;
    eng::Sprite* certificateAnim_ = nullptr;
    eng::Label* countdownLabel_ = nullptr;
    eng::Sprite* loadingBarBg_ = nullptr;
    eng::ProgressTimer* loadingBarFill_ = nullptr;
    int fakeCounter_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool holding_ = false;
};
