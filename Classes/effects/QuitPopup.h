#pragma once
// The question the Back key asks: rate the game, stay, or save and leave.
#include <string>

#include "eng/Layer.h"
#include "eng/SceneReader.h"
#include "eng/Widgets.h"

class QuitPopup : public eng::Layer,
                  public eng::MemberAssigner,
                  public eng::SelectorResolver,
                  public eng::NodeLoaderListener {
public:
    enum Tags { TAG_RATE = 1, TAG_STAY = 2, TAG_QUIT = 3 };
    static constexpr const char* className = "QuitScreen";
    // The store page, marked as visited from here.
    static const char* const kStorePage;

    static eng::Ptr<QuitPopup> create();
    QuitPopup();

    bool onAssignMember(eng::Node* owner, const std::string& memberName, eng::Node* node) override;
    std::function<void(eng::ControlButton*)> onResolveControlSelector(const std::string& selector) override;
    void onNodeLoaded(eng::Node* node) override;
    bool onTouchBegan(eng::Touch*) override { return true; }

    void onButtonPressed(eng::ControlButton* sender);
    void hidePopup();
};
