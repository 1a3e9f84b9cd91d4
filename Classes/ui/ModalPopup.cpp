#include "ui/ModalPopup.h"

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "ui/TouchPriority.h"

using namespace eng;

ModalPopup::ModalPopup(PopUpTypes kind, const std::string& name) : kind_(kind) {
    setName(name);
    setContentSize(Size(1280, 720));
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kModalPopup);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

GameClass* ModalPopup::game() { return objects::game(); }

bool ModalPopup::onAssignMember(Node*, const std::string& memberName, Node* node) {
    for (const Member& m : members())
        if (memberName == m.name && !m.bind(node))
            logWarning("%s: member %s is not of the kind it needs", getName().c_str(), memberName.c_str());
    return true;
}

std::function<void(ControlButton*)> ModalPopup::onResolveControlSelector(const std::string& selector) {
    if (selector == "onButtonPressed") return [this](ControlButton* b) { onButtonPressed(b); };
    return nullptr;
}

void ModalPopup::onNodeLoaded(Node*) { onLoaded(); }

void ModalPopup::close() {
    setTouchEnabled(false);
    // Usually called from one of our own buttons' handlers: stay alive until the frame is over.
    releaseAfterFrame(this);
    if (GameClass* g = game()) {
        g->currentPopup = kind_;
        g->hidePopUp();
    }
    if (getParent()) removeFromParent();
}

void ModalPopup::onExit() {
    if (!closed_) {
        closed_ = true;
        onClosed();
    }
    Layer::onExit();
}
