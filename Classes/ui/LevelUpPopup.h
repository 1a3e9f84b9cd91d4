#pragma once
// The player reached a new level: the level, and what it unlocks, each with its picture.
#include <string>
#include <vector>

#include "ui/ModalPopup.h"

class LevelUpPopup : public ModalPopup {
public:
    static constexpr int kLoginTag = 1, kTweetTag = 2, kCloseTag = 100;
    static eng::Ptr<LevelUpPopup> create();
    LevelUpPopup();

    // Shows the level and its unlocks, and writes the level to the player's row.
    void setLevelNumber(int level);
    void onButtonPressed(eng::ControlButton* sender) override;

    // One thing the level unlocks: its name and its picture.
    struct Unlock {
        std::string name;
        std::string picture;
    };
    // What `level` unlocks in the level table (factory, houses, decorations), and the West
    // Zone at its level.
    static std::vector<Unlock> unlocksOf(const GameClass& game, int level);

    eng::Label* levelNo = nullptr;
    eng::Label* levelText = nullptr;
    eng::Label* titalText = nullptr;
    eng::ControlButton* close_button = nullptr;
    eng::ControlButton* loginButton = nullptr;
    eng::ControlButton* tweetButton = nullptr;
    eng::Node* unlockLayer = nullptr;
    int level = 0;
    std::vector<Unlock> unlocks;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;
    // The HUD's badge takes up the news where the popup leaves off.
    void onClosed() override;

private:
    static bool analytics();
    void showUnlocks();
    float textY = -1;  // where the scene file puts levelText
};
