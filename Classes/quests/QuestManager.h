#pragma once
// Holds every quest record, offers at most five, and turns game events into progress.
#include <string>
#include <vector>

enum QuestTypes : int {
    QUEST_BUILD = 0,
    QUEST_COUNT = 1,
    QUEST_COINS = 2,
    QUEST_CERTIFICATE = 3,
    QUEST_PRODUCTION = 4,
    QUEST_SELLING = 5,
    QUEST_TRAINING = 6,
};

class QuestManager {
public:
    struct Quest {
        int questId = 0;
        QuestTypes questType = QUEST_BUILD;
        std::string desc, longDesc, targetId;
        int target = 0;
        bool isCompleted = false, isActive = false, isClaimed = false;
        int progress = 0;
        int characterTag = 0;
        int coinReward = 0, xpReward = 0;
    };

    QuestManager();
    ~QuestManager();

    // Takes ownership of a record read from the Quest table.
    void addQuest(Quest* q);
    void updateQuestData(QuestTypes type, int amount, const std::string& targetId = "");
    // Deletes every record and empties the offered list (zone switch).
    void clearQuests();

    std::vector<Quest*> allQuests;
    std::vector<Quest*> shownQuests;
    int completedCount = 0;
};
