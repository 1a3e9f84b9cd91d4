#pragma once
// One quest in detail: its advisor, what it asks for in words and in a picture, its rewards,
// and the button that accepts it.
#include <string>

#include "ui/ModalPopup.h"

class QuestInfoPopup : public ModalPopup {
public:
    static constexpr int kAcceptTag = 2, kCloseTag = 100;
    static eng::Ptr<QuestInfoPopup> create();
    QuestInfoPopup();

    void setQuestInfo(int characterTag, const std::string& longDesc, const std::string& targetId, int coinReward,
                      int xpReward, int row);
    void onButtonPressed(eng::ControlButton* sender) override;
    // The target's picture and its scale; the coin when the target names no building or product.
    static std::string targetPicture(const GameClass* g, const std::string& targetId, float& scale);
    // Whether a character tag names one of the advisors.
    static bool isAdvisor(int characterTag);

    eng::Label* titalText = nullptr;
    eng::Label* descText = nullptr;
    eng::Label* coinRewardText = nullptr;
    eng::Label* xpRewardText = nullptr;
    eng::Node* dummyLayer = nullptr;
    eng::Node* advisor = nullptr;
    eng::ControlButton* acceptButton = nullptr;
    eng::ControlButton* closeButton = nullptr;
    int row = -1;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;
};
