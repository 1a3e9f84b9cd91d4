/*
 * Runs a popup's life from loading to leaving. The scene reader hands named nodes to
 * onAssignMember and asks for button handlers, and onNodeLoaded then lets the popup finish itself.
 * Leaving by close or by a plain removal ends in onExit, which calls onClosed once. The Back key
 * presses one of the popup's own buttons.
 */
#include "ui/ModalPopup.h"

#include <cctype>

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
    // A node of the wrong kind leaves its slot null and is logged; a name missing from the table
    // is passed over silently.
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
        // Set first because hidePopUp takes no argument saying which popup is meant.
        g->currentPopup = kind_;
        g->hidePopUp();
    }
    if (getParent()) removeFromParent();
}

void ModalPopup::onExit() {
    if (!closed_) {
        // Set before the call, so onClosed is not run again if it leads back here.
        closed_ = true;
        onClosed();
    }
    Layer::onExit();
}

namespace {
constexpr int kCloseTag = 100;

bool endsWithOk(const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto ends = [&lower](const std::string& tail) {
        return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    return ends("ok") || ends("okbutton");
}

// Depth first over what is shown: a hidden node hides its children.
void shownButtons(Node* n, std::vector<ControlButton*>& out) {
    if (!n || !n->isVisible()) return;
    if (auto* b = dynamic_cast<ControlButton*>(n); b && b->isEnabled()) out.push_back(b);
    for (const Ptr<Node>& c : n->getChildren()) shownButtons(c.get(), out);
}
}  // namespace

ControlButton* ModalPopup::backButton() const {
    std::vector<ControlButton*> buttons;
    for (const Ptr<Node>& c : getChildren()) shownButtons(c.get(), buttons);
    // Two passes, so a close button wins even when an OK button comes earlier in the tree.
    for (ControlButton* b : buttons)
        if (b->getTag() == kCloseTag) return b;
    for (ControlButton* b : buttons)
        if (endsWithOk(b->getName())) return b;
    return nullptr;
}

bool ModalPopup::closeByBack() {
    if (closed_ || !getParent()) return false;
    ControlButton* b = backButton();
    if (!b) return false;
    // The press may take the popup off its parent, so this reference holds it until activate
    // returns.
    Ptr<ModalPopup> keep(this);
    b->activate();
    return true;
}
