#include "quests/QuestManager.h"

QuestManager::QuestManager() = default;

QuestManager::~QuestManager() { clearQuests(); }

void QuestManager::addQuest(Quest* q) {
    allQuests.push_back(q);
    if (shownQuests.size() < 5 && !q->isClaimed) {
        shownQuests.push_back(q);
        if (q->isCompleted) ++completedCount;
    }
}

void QuestManager::updateQuestData(QuestTypes, int, const std::string&) {}

void QuestManager::clearQuests() {
    for (Quest* q : allQuests) delete q;
    allQuests.clear();
    shownQuests.clear();
}
