/*
 * Serialises the live game and the visible scene tree into one JSON object, and can save that text
 * to disk. toJson owns the writer, opens the root object and passes the writer to the sections in
 * turn. A section writes its own key followed by exactly one value, so it may only be called while
 * an object is open. Where the source of a section is absent the value is null, or an empty array
 * for the node list, so the set of root keys stays the same. Everything is read afresh through the
 * MainClass singleton, and no snapshot is kept between calls.
 */
#include "app/StateDump.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/MainClass.h"
#include "buildings/Building.h"
#include "buildings/Factory.h"
#include "buildings/ResearchCenter.h"
#include "buildings/TrainingCenter.h"
#include "eng/Director.h"
#include "eng/Widgets.h"
#include "minigame/Commodity.h"
#include "minigame/MiniGame.h"
#include "minigame/PowerUp.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "world/Road.h"

using namespace eng;

// Takes a plain int, so a value outside the listed cases gives "UNKNOWN" instead of failing. The
// results are string literals: the caller must not free them and may keep the pointer. A new popup
// type needs its own case here, or the dump can't tell it from other unlisted ones.
const char* StateDump::popupName(int t) {
    switch (t) {
        case INFO_POPUP: return "INFO_POPUP";
        case SHOP_POPUP: return "SHOP_POPUP";
        case BANK_POPUP: return "BANK_POPUP";
        case QUEST_POPUP: return "QUEST_POPUP";
        case QUEST_INFO_POPUP: return "QUEST_INFO_POPUP";
        case LEVELUP_POPUP: return "LEVELUP_POPUP";
        case FEEDBACK_MESSAGE: return "FEEDBACK_MESSAGE";
        case ASSIGN_WORKERS_POPUP: return "ASSIGN_WORKERS_POPUP";
        case TRAIN_WORKERS_POPUP: return "TRAIN_WORKERS_POPUP";
        case PRODUCTION_POPUP: return "PRODUCTION_POPUP";
        case RESEARCH_POPUP: return "RESEARCH_POPUP";
        case UPGRADE_POPUP: return "UPGRADE_POPUP";
        case MAINTENANCE_POPUP: return "MAINTENANCE_POPUP";
        case POWERUP_POPUP: return "POWERUP_POPUP";
        case CERT_UNLOCK_POPUP: return "CERT_UNLOCK_POPUP";
        case WAREHOUSE_POPUP: return "WAREHOUSE_POPUP";
        case COMMODITY_UNLOCK_POPUP: return "COMMODITY_UNLOCK_POPUP";
        case DEMOLISH_POPUP: return "DEMOLISH_POPUP";
        case MONEY_EARNED_POPUP: return "MONEY_EARNED_POPUP";
        case NO_POPUP: return "NO_POPUP";
        case QUIT_POPUP: return "QUIT_POPUP";
        case MESSAGE_POPUP: return "MESSAGE_POPUP";
        default: return "UNKNOWN";
    }
}

// The key goes out before the game is checked, because a key must be followed by a value. With no
// game that value is null, which a reader can tell apart from a player whose numbers are all 0.
void StateDump::writePlayer(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("player");
    if (!g) {
        w.null();
        return;
    }
    w.beginObject();
    w.key("level").value(g->getPlayerLevel());
    w.key("xp").value(g->getPlayerXP());
    w.key("coins").value(g->getPlayerCoins());
    w.key("bmCash").value(g->getPlayerBankMoney());
    w.key("conmat").value(g->getPlayerConmat());
    w.key("totalWorkers").value(g->getTotalWorkers());
    w.key("assignedWorkers").value(g->getAssignedWorkers());
    w.endObject();
}

// Each mode is its own flag, read from its own getter, so the output can show several modes on at
// once and doesn't depend on them excluding each other.
void StateDump::writeModes(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("modes");
    if (!g) {
        w.null();
        return;
    }
    w.beginObject();
    w.key("edit").value(g->isEditModeEnabled());
    w.key("move").value(g->isMovableModeEnabled());
    w.key("demolish").value(g->isDemolishModeEnabled());
    w.key("flip").value(g->isFlipModeEnabled());
    w.key("road").value(g->isRoadConstructModeEnabled());
    w.key("construction").value(g->isConstructionModeEnabled());
    w.endObject();
}

// Lists names through popupName in the order openPopups returns them. An empty array means a game
// with nothing open; null means there is no game.
void StateDump::writePopups(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("popups");
    if (!g) {
        w.null();
        return;
    }
    w.beginArray();
    for (PopUpTypes t : g->openPopups()) w.value(popupName(t));
    w.endArray();
}

namespace {
// Visits visible nodes in draw order (what is drawn later is on top).
void walkVisible(Node* n, const std::function<void(Node*)>& fn) {
    // A hidden node cuts off its whole subtree: children that are themselves flagged visible
    // aren't visited, since they aren't drawn either.
    if (!n->isVisible()) return;
    fn(n);
    // The sort works on a separate list of raw pointers, so the node's own child order is left
    // alone. The pointers hold no reference, so fn must not remove nodes during the walk.
    std::vector<Node*> kids;
    for (auto& c : n->getChildren()) kids.push_back(c.get());
    // The sort has to be stable, because children with equal z keep the order in which they are
    // listed. Children A (z 1), B (z 0) and C (z 1) are visited as B, A, C.
    std::stable_sort(kids.begin(), kids.end(),
                     [](Node* a, Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    for (Node* c : kids) walkVisible(c, fn);
}

// For a button this is the title of the Normal state, even while the button is disabled or
// highlighted. Other node types give an empty string.
std::string textOf(Node* n) {
    if (auto* l = dynamic_cast<Label*>(n)) return l->getString();
    if (auto* b = dynamic_cast<ControlButton*>(n)) return b->getTitleForState(ControlState::Normal);
    return "";
}
}  // namespace

// Flattens the visible tree into one array, using walkVisible for the order, so a later entry lies
// above an earlier one where the two overlap. With no running scene the array is empty rather than
// null.
void StateDump::writeNodes(JsonWriter& w) {
    w.key("nodes").beginArray();
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene) {
        walkVisible(scene, [&](Node* n) {
            auto* button = dynamic_cast<ControlButton*>(n);
            // Nameless nodes are left out unless they are buttons, which then appear with a null
            // name. The return only ends this visit: walkVisible still goes on to the children, so
            // a named label inside a nameless container is listed.
            if (n->getName().empty() && !button) return;
            w.beginObject();
            w.key("name");
            if (n->getName().empty()) w.null();
            else w.value(n->getName());
            w.key("tag").value(n->getTag());
            // World coordinates, so rectangles from different parents can be compared directly.
            // The array order is x, y, width, height.
            Rect r = n->getWorldBoundingBox();
            w.key("rect").beginArray().value((double)r.origin.x).value((double)r.origin.y)
                .value((double)r.size.width).value((double)r.size.height).endArray();
            // Nodes that aren't buttons have no enabled state to ask for and are reported as true.
            w.key("enabled").value(button ? button->isEnabled() : true);
            if (dynamic_cast<Label*>(n) || button) w.key("text").value(textOf(n));
            w.endObject();
        });
    }
    w.endArray();
}

// Writes only the length of each table, not its rows. A table that holds nothing shows as 0, while
// a null catalogue means there is no game.
void StateDump::writeCatalogue(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("catalogue");
    if (!g) {
        w.null();
        return;
    }
    // Narrows size_t to int in one place before the value reaches the writer.
    auto size = [&](const char* k, size_t n) { w.key(k).value(static_cast<int>(n)); };
    w.beginObject();
    size("houses", g->shopResidences.size());
    size("factories", g->shopFactories.size());
    size("researchCenters", g->shopResearchCenters.size());
    size("trainingCenters", g->shopTrainingCenters.size());
    size("recreationStructures", g->shopRecreationStructures.size());
    size("productionMaterials", g->shopProductionMaterials.size());
    size("products", g->products.size());
    size("certificates", g->certificates.size());
    size("items", g->items.size());
    size("commodities", g->commodities.size());
    size("levels", g->levels.size());
    size("productLevels", g->productLevelData.size());
    size("coinPacks", g->coinPacks.size());
    size("bmPacks", g->bmPacks.size());
    size("gameTexts", g->gameText.size());
    size("tutorialTexts", g->tutorialTexts.size());
    w.endObject();
}

// One object per warehouse entry, in warehouse order. Because it is an array, two entries with the
// same productId would both show, which an object keyed by id could not express.
void StateDump::writeStock(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("stock");
    if (!g) {
        w.null();
        return;
    }
    w.beginArray();
    for (const auto& p : g->warehouse) w.beginObject().key("productId").value(p.productId).key("count").value(p.count).endObject();
    w.endArray();
}

// Here the ids themselves become the JSON keys, so a reader looks a count up by id instead of
// searching a list. An empty inventory gives an empty object.
void StateDump::writeInventory(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("inventory");
    if (!g) {
        w.null();
        return;
    }
    w.beginObject();
    for (const auto& [id, count] : g->inventory) w.key(id).value(count);
    w.endObject();
}

// Has the same shape as the inventory: the material type is the key and its count the value.
void StateDump::writeProductionMaterial(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("productionMaterial");
    if (!g) {
        w.null();
        return;
    }
    w.beginObject();
    for (const auto& [type, count] : g->productionMaterial) w.key(type).value(count);
    w.endObject();
}

// Unlocked and researchDone are written separately for each certificate, so all four combinations
// of the two can be told apart.
void StateDump::writeCertificates(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("certificates");
    if (!g) {
        w.null();
        return;
    }
    w.beginArray();
    for (const auto& c : g->certificates)
        w.beginObject().key("certId").value(c.certId).key("unlocked").value(c.unlocked).key("researchDone")
            .value(c.researchDone).endObject();
    w.endArray();
}

// Depends on the minigame pointer and not on the game, so this section can hold data while the
// others are null.
void StateDump::writeMiniGame(JsonWriter& w) {
    MiniGame* mg = MainClass::getInstance()->miniGame;
    w.key("minigame");
    if (!mg) {
        w.null();
        return;
    }
    // Indexed directly by phase(), so the order must follow the phase numbers and phase() must
    // stay within 0 to 4. A new phase needs a name at the matching place, or the lookup reads past
    // the end.
    static const char* const kPhases[] = {"setup", "tutorial", "countdown", "running", "ended"};
    w.beginObject();
    w.key("phase").value(kPhases[mg->phase()]);
    w.key("paused").value(mg->paused);
    w.key("timeLeft").value(mg->timeLeft);
    // Profit is a static of the class, unlike the values around it, so it isn't tied to this one
    // minigame object.
    w.key("profit").value(MiniGame::totalProfit);
    w.key("multiplier").value(mg->multiplierState);
    w.key("freeCells").value(mg->freeCells);
    // Adds two keys to whichever object is open, so it must be called between beginObject and
    // endObject. The cell is column then row; pos is the node's local origin in world space, in
    // the same coordinates as the rectangles of writeNodes.
    auto where = [&w](eng::Node* n, const GridCell& cell) {
        const Vec2 p = n->convertToWorldSpace(Vec2(0, 0));
        w.key("cell").beginArray().value(cell.col).value(cell.row).endArray();
        w.key("pos").beginArray().value(static_cast<double>(p.x)).value(static_cast<double>(p.y)).endArray();
    };
    w.key("commodities").beginArray();
    for (const auto& c : mg->commodities) {
        w.beginObject();
        w.key("image").value(c->getCommodityImage());
        where(c.get(), c->cell);
        w.key("price").value(c->wholePrice());
        w.key("bought").value(c->bought);
        w.key("sold").value(c->sold);
        // A piece already marked as removed can still be in the list. It is written with this flag
        // rather than skipped, so a reader can leave it out of account.
        w.key("leaving").value(c->removed);
        w.endObject();
    }
    w.endArray();
    w.key("powerUps").beginArray();
    for (const auto& p : mg->boardPowerUps) {
        w.beginObject();
        w.key("kind").value(p->kind);
        where(p.get(), p->cell);
        w.key("leaving").value(p->removed);
        w.endObject();
    }
    w.endArray();
    w.key("unlockedCertificates").beginArray();
    for (const auto& name : mg->unlockedCertificates) w.value(name);
    w.endArray();
    w.endObject();
}

// Needs both the game and the quest manager; if either is absent the section is null. Full records
// appear only under "all", while "shown" holds bare ids to be looked up there.
void StateDump::writeQuests(JsonWriter& w) {
    MainClass* m = MainClass::getInstance();
    w.key("quests");
    if (!m->game || !m->questManager) {
        w.null();
        return;
    }
    w.beginObject();
    w.key("completedCount").value(m->questManager->completedCount);
    w.key("all").beginArray();
    for (const auto* q : m->questManager->allQuests) {
        w.beginObject();
        w.key("id").value(q->questId).key("type").value(static_cast<int>(q->questType));
        w.key("targetId").value(q->targetId).key("target").value(q->target).key("progress").value(q->progress);
        w.key("active").value(q->isActive).key("completed").value(q->isCompleted).key("claimed").value(q->isClaimed);
        w.endObject();
    }
    w.endArray();
    w.key("shown").beginArray();
    for (const auto* q : m->questManager->shownQuests) w.value(q->questId);
    w.endArray();
    w.endObject();
}

// Works out the one timed activity to report. States shared by all kinds of building are tested
// first, then those that depend on the concrete class. A state that matches no branch, such as
// UPGRADING on something other than a Factory, gives the default Activity with a null what.
StateDump::Activity StateDump::activityOf(const Building* b) {
    // Clamps at zero, since a duration less the progress can drop below it: 30 seconds with 35
    // already counted gives 0, not -5.
    auto running = [](const char* what, int remaining) { return Activity{what, std::max(remaining, 0)}; };
    switch (b->state) {
        case UNDER_CONSTRUCTION:
            // The cast drops any fraction of the duration before the subtraction, so 12.5 with 4
            // seconds done leaves 8.
            return running("construction", static_cast<int>(b->activityDuration) - b->progressSeconds);
        case MAINTENANCE_PROGRESS: return running("repair", b->maintenanceTime - b->progressSeconds);
        default: break;
    }
    if (auto* f = dynamic_cast<const Factory*>(b)) {
        // Production has its own countdown, read as it stands. Upgrading counts upwards instead,
        // so its remainder is the full time less the progress.
        if (b->state == PRODUCTION_PROGRESS) return running("production", f->remainingSeconds);
        if (b->state == UPGRADING) return running("upgrade", f->upgradeTime - f->progressSeconds);
    } else if (auto* t = dynamic_cast<const TrainingCenter*>(b)) {
        if (b->state == TRAINING_PROGRESS) return running("training", t->trainingRemaining);
    } else if (auto* r = dynamic_cast<const ResearchCenter*>(b)) {
        // The centre's own research wins over attribute research. Among the attribute entries the
        // first one in progress is reported and null entries are passed over, so several running
        // at once still yield a single activity.
        if (b->state == RESEARCH_PROGRESS) return running("research", r->remainingSeconds);
        // Attribute research runs beside the centre's own state.
        for (const GameClass::ProductAttributeStat* a : r->attributeResearches)
            if (a && a->inProgress) return running("attributeResearch", a->remaining);
    }
    return {};
}

// Combines the raw fields of each building with the result of activityOf. "progress" is the plain
// counter, whereas "activity" holds the seconds left and is null for an idle building.
void StateDump::writeBuildings(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("buildings");
    if (!g) {
        w.null();
        return;
    }
    w.beginArray();
    for (Building* b : g->buildings) {
        w.beginObject();
        w.key("uid").value(b->uid).key("type").value(b->buildingType).key("kind").value(b->assetFolder);
        w.key("state").value(b->stateText());
        w.key("tile").beginArray().value(static_cast<int>(b->anchorTile.x)).value(static_cast<int>(b->anchorTile.y)).endArray();
        w.key("level").value(b->level).key("progress").value(b->progressSeconds);
        const Activity a = activityOf(b);
        w.key("activity");
        if (a.what) w.beginObject().key("what").value(a.what).key("remaining").value(a.remaining).endObject();
        else w.null();
        // The worker counts are written only for factories, so readers must expect these two keys
        // to be absent on other buildings.
        if (dynamic_cast<Factory*>(b))
            w.key("assignedWorkers").value(b->assignedWorkers).key("trainedWorkers").value(b->trainedWorkers);
        w.endObject();
    }
    w.endArray();
}

// Roads are kept in a list of their own, apart from the buildings. The tile is written as x then
// y, cut to whole numbers as in writeBuildings.
void StateDump::writeRoads(JsonWriter& w) {
    GameClass* g = MainClass::getInstance()->game;
    w.key("roads");
    if (!g) {
        w.null();
        return;
    }
    w.beginArray();
    for (Road* r : g->roads) {
        w.beginObject();
        w.key("tile").beginArray().value(static_cast<int>(r->anchorTile.x)).value(static_cast<int>(r->anchorTile.y)).endArray();
        w.key("type").value(r->getRoadType());
        w.endObject();
    }
    w.endArray();
}

// The order of the calls is the order of the keys in the output. Single values such as the zone
// are written here directly, and they follow the same rule as the sections: the key first, then a
// value or null.
std::string StateDump::toJson() {
    MainClass* m = MainClass::getInstance();
    GameClass* g = m->game;
    JsonWriter w;
    w.beginObject();
    w.key("frame").value(static_cast<long long>(Director::getInstance()->getFrameCount()));
    w.key("menuShowing").value(m->menuShowing);
    writePlayer(w);
    w.key("zone");
    if (g) w.value(static_cast<int>(g->currentWorld));
    else w.null();
    writeModes(w);
    w.key("hudMode");
    // The HUD is checked as well as the game, because a game can exist while the HUD pointer is
    // null.
    if (g && m->hud) w.value(m->hud->mode);
    else w.null();
    writePopups(w);
    w.key("tutorialStep");
    if (g) w.value(g->tutorialStep);
    else w.null();
    writeCatalogue(w);
    writeStock(w);
    writeInventory(w);
    writeProductionMaterial(w);
    writeCertificates(w);
    writeQuests(w);
    writeMiniGame(w);
    writeBuildings(w);
    writeRoads(w);
    writeNodes(w);
    w.endObject();
    return w.str();
}

// Returns true only once the file has been closed without an error. On failure it returns false
// and fills in the message, if the caller gave a place for it.
bool StateDump::writeToFile(const std::string& path, std::string* error) {
    // The whole text is built before the file is opened, so an exception while dumping leaves an
    // existing file untouched.
    const std::string json = toJson() + "\n";
    // The error number is passed by value, so it is read before the string building below can
    // change errno. Zero means no cause was reported, and EIO stands in for it.
    auto fail = [&](int err) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(err ? err : EIO);
        return false;
    };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(errno);
    // Cleared so that a short write which sets no errno isn't blamed on an older error.
    errno = 0;
    if (std::fwrite(json.data(), 1, json.size(), f) != json.size()) {
        // Saved before fclose, which may overwrite errno with a result of its own.
        const int err = errno;
        std::fclose(f);
        return fail(err);
    }
    // The close flushes the buffer: a full disk shows here.
    if (std::fclose(f) != 0) return fail(errno);
    return true;
}
