/*
 * Runs quests from loading to reward. allQuests owns them all, while shownQuests points to the
 * unclaimed ones on offer, filled up to kMaxShown. Only a shown quest can be accepted, gain
 * progress and be collected; collecting frees its place for the next one. Completion clears
 * isActive and raises completedCount, the number the HUD shows. Progress and acceptance are
 * written row by row, a collected reward with a full quest save.
 */
#include "quests/QuestManager.h"

#include <algorithm>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"
#include "ui/Hud.h"

namespace {

void writeRow(const QuestManager::Quest& q) {
    if (SQLHelper* db = objects::sql()) db->saveQuestRow(q);
}

void showCount(int count) {
    if (Hud* h = objects::hud()) h->setQuestNumber(count);
}

void sendCompleted(QuestTypes type) {
    const char* name = nullptr;
    const char* label = nullptr;
    switch (type) {
        case QUEST_BUILD: name = "BuildingQuestCompleted", label = "Completed Building"; break;
        case QUEST_PRODUCTION: name = "ProductionQuestCompleted", label = "Completed production"; break;
        case QUEST_SELLING: name = "SellingQuestCompleted", label = "Completed selling quest"; break;
        case QUEST_TRAINING: name = "TrainingQuestCompleted", label = "Completed Training"; break;
        default: return;
    }
    MainClass* m = objects::mainScene();
    if (m && m->analyticsEnabled) FacebookInterface::sendAnalyticsEvent("game_event", name, label);
}

}  // namespace

// A completed quest that is not yet collected gives 0, the same as one never accepted, because
// complete() clears isActive. Completion has to be told from the progress, as completedByRow does.
int QuestManager::storedStatus(const Quest& q) { return q.isActive ? 1 : (q.isClaimed ? 3 : 0); }

bool QuestManager::completedByRow(const Quest& q) {
    // Its target is 0, so "progress reaches target" would load every one of them as done.
    if (q.questType == QUEST_CERTIFICATE) return q.progress >= kCertificateDone;
    return q.progress >= q.target;
}

QuestManager::QuestManager() = default;

QuestManager::~QuestManager() { clearQuests(); }

void QuestManager::addQuest(Quest* q) {
    // A completed quest runs no more, whatever its row says: a row saved accepted past its
    // target would otherwise be stored accepted again once collected, and paid at every start.
    if (q->isCompleted) q->isActive = false;
    // From here the manager owns the quest and clearQuests deletes it. The order of adding is also
    // the order in which refill offers quests.
    allQuests.push_back(q);
    // Claimed quests stay in allQuests but get no place. Completed ones do, so that their reward
    // can still be collected.
    if (shownQuests.size() < kMaxShown && !q->isClaimed) {
        shownQuests.push_back(q);
        if (q->isCompleted) ++completedCount;
    }
}

bool QuestManager::isShown(const Quest* q) const {
    return q && std::find(shownQuests.begin(), shownQuests.end(), q) != shownQuests.end();
}

void QuestManager::updateQuestData(QuestTypes type, int amount, const std::string& targetId) {
    if (type == QUEST_COUNT || type == QUEST_COINS)
        amountEvent(type, amount);
    else
        targetEvent(type, targetId, amount);
}

// Must run once per quest, or completedCount goes wrong. The event methods ensure this by skipping
// inactive quests, and this clears isActive. Writing the row is left to the caller, after the
// call, so that it holds the final state.
void QuestManager::complete(Quest* q) {
    q->isCompleted = true;
    q->isActive = false;
    ++completedCount;
    showCount(completedCount);
}

// Each active quest of the type gets the full amount, unlike in targetEvent, where one event
// advances a single quest.
void QuestManager::amountEvent(QuestTypes type, int amount) {
    for (Quest* q : shownQuests) {
        if (!q->isActive || q->questType != type) continue;
        // A coin loss that would go below zero is refused whole, not cut off at zero: at progress
        // 20, -50 leaves 20, while -15 leaves 5. The old value shows whether a row needs writing.
        const int before = q->progress;
        // Spending counts against a coin quest, but never below where it started.
        if (type == QUEST_COUNT || q->progress + amount >= 0) q->progress += amount;
        const bool done = q->progress >= q->target;
        if (done) complete(q);
        // Written at once like every other change, so a restart keeps what was earned.
        if (done || q->progress != before) writeRow(*q);
    }
}

void QuestManager::targetEvent(QuestTypes type, const std::string& targetId, int amount) {
    if (type == QUEST_CERTIFICATE) {
        // The accepted quest that names it, wherever it stands: a certificate is won only once,
        // so a quest that waited behind another accepted one could never complete.
        auto match = std::find_if(shownQuests.begin(), shownQuests.end(), [&targetId](const Quest* q) {
            return q->isActive && q->questType == QUEST_CERTIFICATE && q->targetId == targetId;
        });
        if (match != shownQuests.end()) {
            (*match)->progress = kCertificateDone;
            complete(*match);
            writeRow(**match);
        }
    } else if (type == QUEST_BUILD || type == QUEST_PRODUCTION || type == QUEST_SELLING || type == QUEST_TRAINING) {
        for (Quest* q : shownQuests) {
            if (!q->isActive || q->questType != type || q->targetId != targetId) continue;
            bool done = false;
            if (type == QUEST_BUILD) {
                // The amount is ignored for buildings: one event is one building. This is why
                // researchCenterExists can pass 0 and still gain a step.
                q->progress += 1;
                done = q->progress == q->target;
            } else {
                q->progress += amount;
                done = q->progress >= q->target;
            }
            if (done) {
                complete(q);
                sendCompleted(type);
            }
            writeRow(*q);
            // Only the first active match in shown order advances; a second quest with the same
            // target waits for later events.
            break;
        }
    }
    // Collected quests still count here, because collectReward leaves isCompleted set.
    const auto completed = std::count_if(allQuests.begin(), allQuests.end(), [](const Quest* q) { return q->isCompleted; });
    if (completed == 10) FacebookInterface::rateNow();
}

// Credits a research centre that was built before its quest was accepted, as no build event will
// come for it. However many match, it counts once. The quest must already be active, or
// targetEvent passes over it.
void QuestManager::researchCenterExists(Quest* quest) {
    if (!quest || quest->targetId.find("_rnd") == std::string::npos) return;
    GameClass* g = objects::game();
    if (!g) return;
    for (const Building* b : g->buildings)
        if (b && b->buildingType == quest->targetId) {
            targetEvent(QUEST_BUILD, quest->targetId, 0);
            return;
        }
}

bool QuestManager::acceptQuest(Quest* quest) {
    // Accepting again would credit a standing research centre a second time.
    if (!isShown(quest) || quest->isActive || quest->isCompleted || quest->isClaimed) return false;
    // The accepted status and any progress from a standing research centre commit together. With a
    // target of 1, the quest can be complete before this method returns.
    SQLHelper::Transaction tx(objects::sql());
    quest->isActive = true;
    writeRow(*quest);
    researchCenterExists(quest);
    return true;
}

bool QuestManager::collectReward(Quest* quest) {
    if (!isShown(quest) || !quest->isCompleted || quest->isClaimed) return false;
    GameClass* g = objects::game();
    // Holds the experience, coins, claim and refilled list together, so a stop half-way cannot
    // save a reward whose quest is still collectable.
    SQLHelper::Transaction tx(objects::sql());
    if (g) {
        g->setPlayerXP(g->getPlayerXP() + quest->xpReward);
        g->addToPlayerCoins(quest->coinReward);
    }
    Utility::getInstance()->showCoinsGainAnimation(eng::Vec2(700, 400));
    // Must come before refill, which would otherwise find this quest unclaimed and no longer
    // shown, and could offer it again.
    quest->isClaimed = true;
    // The search cannot fail, as isShown was checked on entry.
    shownQuests.erase(std::find(shownQuests.begin(), shownQuests.end(), quest));
    --completedCount;
    showCount(completedCount);
    refill();
    if (SQLHelper* db = objects::sql()) db->saveQuest();
    Utility::saveGame();
    return true;
}

// Fills one place per call, with the earliest added quest that is neither claimed nor shown. When
// none is left, the list simply gets shorter.
void QuestManager::refill() {
    if (shownQuests.size() >= kMaxShown) return;
    for (Quest* q : allQuests)
        if (!q->isClaimed && !isShown(q)) {
            shownQuests.push_back(q);
            return;
        }
}

void QuestManager::clearQuests() {
    // Deleted through allQuests alone, since shownQuests holds the same pointers and would free
    // them twice. Quest pointers kept elsewhere are invalid afterwards.
    for (Quest* q : allQuests) delete q;
    allQuests.clear();
    shownQuests.clear();
    completedCount = 0;
}
