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

    static constexpr size_t kMaxShown = 5;
    // The stored "Status": 0 offered (or completed, waiting for collection), 1 accepted, 3 collected.
    static int storedStatus(const Quest& q);
    // A certificate quest has no amount to reach: its completion is kept as this progress, so
    // that it survives a restart in the state it had.
    static constexpr int kCertificateDone = 1;
    // Completion as the stored row says it.
    static bool completedByRow(const Quest& q);

    QuestManager();
    ~QuestManager();

    // Takes ownership of a record read from the Quest table.
    void addQuest(Quest* q);
    // Kinds QUEST_COUNT and QUEST_COINS are amount events (targetId unused; the amount is
    // signed); the other kinds are target events for the quest naming targetId.
    void updateQuestData(QuestTypes type, int amount, const std::string& targetId = "");
    // Credit for a research centre that already stands, once, right after accepting.
    void researchCenterExists(Quest* quest);

    // The quest screens' actions. Each refuses (false) a quest that is not offered, or whose
    // state does not allow it, and changes nothing then.
    bool acceptQuest(Quest* quest);
    // Pays a completed quest's coins and XP, once, and brings in the next uncollected quest.
    bool collectReward(Quest* quest);

    // Deletes every record and empties the offered list (zone switch).
    void clearQuests();

    std::vector<Quest*> allQuests;
    std::vector<Quest*> shownQuests;
    int completedCount = 0;

private:
    void amountEvent(QuestTypes type, int amount);
    void targetEvent(QuestTypes type, const std::string& targetId, int amount);
    void complete(Quest* q);
    void refill();
    bool isShown(const Quest* q) const;
};
