#pragma once
// The list of offered quests: each with its progress, a completed one with its rewards and
// the button that collects them; tapping a quest that is not completed opens its detail.
#include <vector>

#include "quests/QuestManager.h"
#include "ui/ModalPopup.h"

class QuestPopup : public ModalPopup {
public:
    static constexpr int kCollectTag = 22, kCloseTag = 100, kTutorialRowTag = 40;
    static constexpr float kRowStep = 84.f;
    static eng::Ptr<QuestPopup> create();
    QuestPopup();

    // Builds one row per offered quest.
    void getActiveQuests();
    void onButtonPressed(eng::ControlButton* sender) override;

    eng::Label* titalText = nullptr;
    eng::ControlButton* closeButton = nullptr;
    eng::Node* rowsLayer = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    static QuestManager* manager();
    void addRow(int row, const QuestManager::Quest& q);
};
