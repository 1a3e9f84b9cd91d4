#pragma once
// The power-up shop in front of the market game: the four power-ups, two at a time in a
// paging strip, each with its price and a check box. Play pays for the ticked ones and starts
// the play with them.
#include <array>
#include <vector>

#include "minigame/MiniGame.h"
#include "ui/BoxStrip.h"
#include "ui/ModalPopup.h"

class MinigamePopup : public ModalPopup, public XTLayer::SwipeOwner {
public:
    enum Tags { TAG_CANCEL = 1, TAG_PLAY = 2, TAG_PREVIOUS = 10, TAG_NEXT = 20, TAG_CLOSE = 100 };
    // Boxes in the order of PowerUps' flags: extra time, x1.5, x2, x2.5 (box tags 1..4).
    static constexpr int kBoxCount = 4;
    static constexpr int kVisibleBoxes = 2;
    static constexpr float kFirstBoxX = 732, kBoxStep = 201, kBoxY = 290;
    // The child of "mainLayer" that holds the strip.
    static constexpr int kStripHolderTag = 101;
    static constexpr std::array<int, kBoxCount> powerUpCosts = {300, 400, 500, 600};

    static eng::Ptr<MinigamePopup> create();
    MinigamePopup();

    // A check box: ticks or unticks its power-up.
    void buy(eng::ControlButton* checkBox);
    // A box: its power-up's description, and its tick toggled, when the box is on the page shown.
    void showDescText(eng::ControlButton* box);
    void swipeLeft();
    void swipeRight();
    void swipeCallBack(int code) override;
    void onButtonPressed(eng::ControlButton* sender) override;

    // The sum of the ticked power-ups' prices.
    int totalCost() const;
    // The ticked power-ups, as the play takes them.
    PowerUps chosenPowerUps() const;
    // The leftmost box on the page shown.
    int firstVisibleBox() const { return strip ? strip->pageIndex() : 0; }
    // 0 at rest, 1 moving to the next page, 2 to the previous one.
    int pagingState() const { return strip ? strip->moveState() : 0; }
    BoxStrip* getStrip() const { return strip.get(); }

    std::array<int, kBoxCount> powerUpChosen{};
    std::vector<eng::ControlButton*> boxes;
    std::vector<eng::ControlButton*> checkBoxes;
    eng::Node* mainLayer = nullptr;
    eng::Label* titalText = nullptr;
    eng::Label* descText = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    void buildBoxes();
    void setTicked(int index, bool ticked);
    bool isOnPage(int index) const;
    void showPageOnly();
    void closePopUp();

    eng::Ptr<BoxStrip> strip;
};
