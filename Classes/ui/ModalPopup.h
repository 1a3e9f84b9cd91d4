#pragma once
// The shape every popup shares. It takes every touch that begins (modal priority, swallowing),
// binds the named members of its scene file from a table, sends every button to
// onButtonPressed, and closes through the dispatcher, so that its slot is cleared and
// onClosed runs however it leaves the screen.
#include <functional>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/SceneReader.h"
#include "eng/Widgets.h"
#include "state/GameClass.h"

class ModalPopup : public eng::Layer,
                   public eng::MemberAssigner,
                   public eng::SelectorResolver,
                   public eng::NodeLoaderListener {
public:
    ModalPopup(PopUpTypes kind, const std::string& name);

    virtual void onButtonPressed(eng::ControlButton* sender) = 0;
    // Leaves the screen: the dispatcher forgets it, then it leaves its parent.
    void close();
    PopUpTypes kind() const { return kind_; }
    // The Back key (Esc on the desktop): leaves as the popup's own way out would, by pressing
    // it, so whatever that button does still happens. The way out is its visible, enabled
    // close button (tag 100), or for a popup with none, its OK button (a name ending in "Ok"
    // or "OkButton"). false, and it stays, when it has neither showing.
    virtual bool closeByBack();
    // The button closeByBack presses, or null.
    eng::ControlButton* backButton() const;

    bool onTouchBegan(eng::Touch*) override { return true; }
    bool onAssignMember(eng::Node* owner, const std::string& memberName, eng::Node* node) override;
    std::function<void(eng::ControlButton*)> onResolveControlSelector(const std::string& selector) override;
    void onNodeLoaded(eng::Node* node) override;
    void onExit() override;

protected:
    // A named member of the scene file and where it goes; false when the node is of another kind.
    struct Member {
        const char* name;
        std::function<bool(eng::Node*)> bind;
    };
    template <class T>
    static Member member(const char* name, T*& slot) {
        return {name, [&slot](eng::Node* n) { return (slot = dynamic_cast<T*>(n)) != nullptr; }};
    }
    // The members this popup keeps; buttons and pictures need none (they call through the selector).
    virtual std::vector<Member> members() { return {}; }
    // The scene file is read and bound.
    virtual void onLoaded() {}
    // Runs once when it leaves the scene, whichever way.
    virtual void onClosed() {}
    // The game state, or null once the game is gone.
    static GameClass* game();

private:
    PopUpTypes kind_;
    bool closed_ = false;
};
