#pragma once
// The question the Back key asks: rate the game, stay, or save and leave.
#include <string>

#include "ui/ModalPopup.h"

class QuitPopup : public ModalPopup {
public:
    enum Tags { TAG_RATE = 1, TAG_STAY = 2, TAG_QUIT = 3 };
    static constexpr const char* className = "QuitScreen";
    // The store page, marked as visited from here.
    static const char* const kStorePage;

    static eng::Ptr<QuitPopup> create();
    QuitPopup();

    void onButtonPressed(eng::ControlButton* sender) override;
    void hidePopup();
    // Back again: stay, as its stay button does.
    bool closeByBack() override;
    // On the title screen, before any game exists: asked the same way, from its scene file.
    static void showOnMenu();

protected:
    void onLoaded() override;
    void onClosed() override;

private:
    // The menu's buttons take touches before a popup does: they wait while the question shows.
    static void setMenuTouchable(bool touchable);
};
