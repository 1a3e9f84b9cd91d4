/*
 * Holds the player's counters, stock and catalogues for the current zone and carries out the
 * changes to them. parseGameData opens the tables in a fixed order, and the parse methods turn one
 * row per call into records that later rows look up. Afterwards the counter setters refuse
 * negative values, refresh the HUD and save, while purchases, research and refunds group their
 * writes in a transaction. Popups are described in one table and opened through openPopupLayer.
 * The gameLoading and levelsInitialised flags keep the replay of stored state from being saved or
 * celebrated as new.
 */
#include "state/GameClass.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "buildings/AssignWorkersPopup.h"
#include "buildings/DemolishPopup.h"
#include "buildings/Factory.h"
#include "buildings/FactoryInfoPopup.h"
#include "buildings/ProductionPopup.h"
#include "buildings/UpgradePopup.h"
#include "buildings/MaintenancePopup.h"
#include "buildings/ResearchCenter.h"
#include "buildings/TrainWorkersPopup.h"
#include "effects/Feedback.h"
#include "effects/MoneyEarnedPopup.h"
#include "effects/QuitPopup.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/SceneReader.h"
#include "minigame/MiniGame.h"
#include "minigame/MinigamePopup.h"
#include "persistence/CoreXMLParser.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestInfoPopup.h"
#include "quests/QuestManager.h"
#include "quests/QuestPopup.h"
#include "ui/BankPopup.h"
#include "ui/CertificateUnlockPopup.h"
#include "ui/CommodityUnlockPopup.h"
#include "ui/Hud.h"
#include "ui/LevelUpPopup.h"
#include "ui/MessagePopup.h"
#include "ui/ResearchPopup.h"
#include "ui/ShopPopupLoader.h"
#include "ui/WarehousePopup.h"
#include "world/Road.h"
#include "world/World.h"

using eng::log;

namespace {

using objects::hud;
using objects::mainScene;
using objects::quests;
using objects::sql;
World* worldLayer() { return objects::world(); }

// Does nothing when there is no HUD or it has no member of that name, so callers need no checks of
// their own during loading.
void setHudMemberVisible(const char* name, bool visible) {
    if (Hud* h = hud())
        if (eng::Node* n = h->member(name)) n->setVisible(visible);
}

// Row access by column name.
struct Row {
    // The three pointers are borrowed from the table callback, so a Row must not outlive the call
    // it was made in; text and at return copies that may be kept.
    int argc;
    char** argv;
    char** names;
    const char* value(const char* name) const { return SQLHelper::columnValue(argc, argv, names, name); }
    std::string text(const char* name) const { return SQLHelper::columnText(argc, argv, names, name); }
    int integer(const char* name) const { return SQLHelper::columnInt(argc, argv, names, name); }
    // Position-based reads for the two tables that are read that way.
    std::string at(int i) const { return i < argc && argv[i] ? std::string(argv[i]) : std::string(); }
    // Lets bounded tell a column the table lacks, which reads as 0, from a column that holds NULL,
    // which makes the record bad. Column names compare without regard to case.
    bool has(const char* name) const {
        for (int i = 0; i < argc; ++i)
            if (names[i] && strcasecmp(names[i], name) == 0) return true;
        return false;
    }
    // A number of a content record that must be a whole number in [lo, hi]; the first column
    // that is not goes into `bad`. A column the table does not have reads as 0.
    int bounded(const char* name, long long lo, long long hi, std::string& bad) const {
        if (!has(name)) return 0;
        const char* v = value(name);
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // otherwise condemn a good number.
        errno = 0;
        long long n = v ? std::strtoll(v, &end, 10) : 0;
        // The whole text must be the number: "12" passes, while "12x" stops at the x and fails, as
        // do an empty text and NULL.
        if (!v || !*v || errno != 0 || *end != '\0' || n < lo || n > hi) {
            // Only the first bad column is kept for the log. Returning 0 lets the caller read the
            // remaining columns and judge the record once, through refused.
            if (bad.empty()) bad = std::string(name) + "=" + (v ? v : "NULL");
            return 0;
        }
        return static_cast<int>(n);
    }
};

// Bounds of content numbers: a record outside them is refused, so that a damaged or hostile
// table cannot make the game allocate a footprint larger than the map or count forever.
constexpr long long kMaxFootprint = 57;  // the playable tiles 24..80
// Kept under the largest int, 2147483647, so a number that passes bounded fits the int it is
// returned in. Sums of two such prices can still exceed it and need their own check.
constexpr long long kMaxPrice = 2000000000;
// A leap year in seconds, 31622400. The LL makes the product long long from its first factor.
constexpr long long kMaxSeconds = 366LL * 24 * 3600;
constexpr long long kMaxCount = 100000;

// The closing step after a run of bounded reads sharing one `bad` string: true means the caller
// must drop the record. An empty `bad` means that all the reads passed and nothing is logged.
bool refused(const char* table, const std::string& record, const std::string& bad) {
    if (bad.empty()) return false;
    eng::logWarning("%s record %s refused: %s is out of range", table, record.c_str(), bad.c_str());
    return true;
}

std::string replaceFirstHash(const std::string& text) { return Utility::replaceFromString(text, "#", "'"); }

// The parameter is a copy, edited in place and returned, so the caller's text is unchanged:
// "Don#t" comes back as "Don't".
std::string replaceEveryHash(std::string text) {
    for (char& c : text)
        if (c == '#') c = '\'';
    return text;
}

// Catalogues before the map (placed buildings look up their shop records), buildings before
// the counters, the HUD row (which replays the unlocks) after the catalogues, research state
// after the buildings.
const char* const kTablesInLoadOrder[] = {
    "Inventory",
    "LevelUpData",
    "XPGains",
    "GameValues",
    "InAppPurchase",
    "UnlockTable",
    "Items",
    "Product",
    "RawMaterial",
    "ShopHouses",
    "ShopFactories",
    "ShopResearchCenters",
    "ShopTrainingCenters",
    "ShopRecreationalStructures",
    "ShopProductionMaterial",
    "Trees",
    "Roads",
    "Buildings",
    "UniqueCounters",
    "PlayerHUD",
    "ProductionMaterial",
    "Certificates",
    "FreeCash",
    "Quest",
    "Tutorial",
    "GameText",
    "ProductUpgrade",
    "ProductCurrentStats",
    "Warehouse",
};

// The attributes parseProductUpgradeTable accepts. It closes a product's group at four attributes,
// so adding or removing a name here means changing that number too.
const char* const kAttributes[] = {"Quality", "Shelf Life", "Packaging", "Taste"};

// Shown when the content lacks the notice's text.
const std::map<std::string, std::string> kNoticeFallbacks = {
    {"save_damaged", "Your saved game was damaged. It was kept aside and a new game has started."},
    {"save_unwritable", "Your progress cannot be saved: the save folder cannot be written."},
};

// ---------------------------------------------------------------- popups

constexpr int kDefaultZ = -1000;  // added without an explicit z-order

// How a popup is made: `create` gives the node registered for the scene file (or the popup
// itself when made in code, from the text); `prepare` hands it its arguments once it is on
// the scene. A kind without `create` is not built yet: asking for it only records
// currentPopup and leaves whatever is open alone.
struct PopupMaker {
    // Popups read from a scene file are also made through this, by the reader, at the moment it
    // meets the registered class; `text` is passed for the popups that need it in their
    // constructor.
    std::function<eng::Ptr<eng::Node>(const std::string& text)> create;
    // May be null; openPopupLayer tests it. It runs after the node has joined the scene.
    std::function<void(eng::Node* popup, const std::string& text, int value)> prepare;
};

// Every popup kind: its scene file (in the ccbi folder; null for popups made in code), the
// class registered with the loader while the file is read, its z-order on the scene, and how
// it is made. A new popup is one line here.
struct PopupKind {
    PopUpTypes type;
    const char* sceneFile;
    const char* className;
    int z;
    PopupMaker maker;
};

// "a,b,c" -> {"a", "b", "c"}; empty parts are dropped.
std::vector<std::string> splitNames(const std::string& joined) {
    std::vector<std::string> out;
    size_t start = 0;
    // The position after the last comma is capped at the text's length, so the last name needs no
    // special case. For "a,,b" the second comma equals start and adds nothing, giving {"a", "b"};
    // an empty text runs the loop once and gives an empty list.
    while (start <= joined.size()) {
        const size_t comma = std::min(joined.find(',', start), joined.size());
        if (comma > start) out.push_back(joined.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// For a popup that needs no arguments to be made and none from openPopupLayer afterwards; if it
// needs data, its opener supplies it once the popup is up.
template <class P>
PopupMaker madeBy() {
    return {[](const std::string&) { return eng::Ptr<eng::Node>(P::create()); }, nullptr};
}

// Built on the first call and not changed after that, so the pointers popupKind returns into it
// stay valid. A kind may appear once: the search stops at the first match.
const std::vector<PopupKind>& popupKinds() {
    static const std::vector<PopupKind> kinds = {
        // The factory's popups are opened with its type and uid (the action ring).
        {INFO_POPUP, "info_popup.ccbi", "FactoryInfoPopup", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(FactoryInfoPopup::create()); },
          [](eng::Node* popup, const std::string& type, int uid) {
              // Both casts can fail: the scene node may be of another class and the building may
              // be gone or not be a factory. The popup then stays open with the values it was made
              // with.
              auto* p = dynamic_cast<FactoryInfoPopup*>(popup);
              auto* f = dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(type, uid));
              if (p && f) p->setFactoryData(f->level, f->workerCapacity, f->assignedWorkers, f->trainedWorkers, f->displayName);
          }}},
        {SHOP_POPUP, "shop.ccbi", "Shop", Z_POPUP,
         {[](const std::string&) { return ShopPopupLoader::loadNode(); }, nullptr}},
        // The HUD hands it the store's price texts right after (setMoneyCost, setCoinCost).
        {BANK_POPUP, "bank_popup.ccbi", "BankPopup", Z_POPUP, madeBy<BankPopup>()},
        {QUEST_POPUP, "quest_popup.ccbi", "QuestPopup", Z_POPUP, madeBy<QuestPopup>()},
        // The list fills it in (setQuestInfo) right after.
        {QUEST_INFO_POPUP, "quest_discription_popup.ccbi", "QuestDescriptionPopup", Z_POPUP, madeBy<QuestInfoPopup>()},
        // Above the HUD like every popup (without a z-order the HUD drew over it).
        // upgradeGameLevel gives it the level (setLevelNumber) right after.
        {LEVELUP_POPUP, "levelup_popup.ccbi", "LevelUpPopup", Z_POPUP, madeBy<LevelUpPopup>()},
        {ASSIGN_WORKERS_POPUP, "assignworkers_popup_new.ccbi", "AssignWorkersPopupNew", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(AssignWorkersPopup::create()); },
          [](eng::Node* popup, const std::string& type, int uid) {
              if (auto* p = dynamic_cast<AssignWorkersPopup*>(popup)) p->getCurrentWorkersCount(type, uid);
          }}},
        // Opened with the factory's type and uid (the ring's train button).
        {TRAIN_WORKERS_POPUP, "trainworkers_popup_new.ccbi", "TrainWorkersPopupNew", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(TrainWorkersPopup::create()); },
          [](eng::Node* popup, const std::string& factoryType, int factoryUid) {
              auto* p = dynamic_cast<TrainWorkersPopup*>(popup);
              Building* f = Utility::getInstance()->getHandleToBuilding(factoryType, factoryUid);
              // The worker numbers are copied in at opening, so the popup gets the counts as they
              // are at this moment.
              if (p && f) p->setFactoryInfo(factoryType, factoryUid, f->assignedWorkers, f->trainedWorkers);
          }}},
        {PRODUCTION_POPUP, "factory_popup.ccbi", "FactoryPopup", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(ProductionPopup::create()); },
          [](eng::Node* popup, const std::string& type, int uid) {
              if (auto* p = dynamic_cast<ProductionPopup*>(popup)) p->getFactoryInfo(type, uid);
          }}},
        // The research centre fills it in (getResearchInfo) right after.
        {RESEARCH_POPUP, "factory_popup.ccbi", "FactoryPopup", Z_POPUP, madeBy<ResearchPopup>()},
        {UPGRADE_POPUP, "trainingcenter_upgrade.ccbi", "TrainingCenterUpgrade", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(UpgradePopup::create()); },
          [](eng::Node* popup, const std::string& type, int uid) {
              if (auto* p = dynamic_cast<UpgradePopup*>(popup)) p->getBuildingInfo(type, uid);
          }}},
        {MAINTENANCE_POPUP, "maintenance_popup.ccbi", "MaintenancePopup", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(MaintenancePopup::create()); },
          [](eng::Node* popup, const std::string& type, int uid) {
              if (auto* p = dynamic_cast<MaintenancePopup*>(popup)) p->setBuildingForMaintainence(type, uid);
          }}},
        {POWERUP_POPUP, "powerup_popup.ccbi", "PowerupPopup", Z_POPUP, madeBy<MinigamePopup>()},
        // The play's end opens it with the certificates' names joined by "," and its profit.
        {CERT_UNLOCK_POPUP, "cer_unlock_popup.ccbi", "certUnlockPopup", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(CertificateUnlockPopup::create()); },
          [](eng::Node* popup, const std::string& names, int profit) {
              // The profit and the joined names travel in the generic value and text arguments of
              // showPopUp, which is why they are unpacked here.
              auto* p = dynamic_cast<CertificateUnlockPopup*>(popup);
              if (!p) return;
              p->setUnlockedProducts(splitNames(names));
              p->setCoinValue(profit);
          }}},
        {WAREHOUSE_POPUP, "warehouse_popup.ccbi", "WarehousePopup", Z_POPUP, madeBy<WarehousePopup>()},
        // Opened with the factory type whose commodities it shows; above the HUD too.
        {COMMODITY_UNLOCK_POPUP, nullptr, "CommodityUnlockPopup", Z_POPUP,
         {[](const std::string&) { return eng::Ptr<eng::Node>(CommodityUnlockPopup::create()); },
          [](eng::Node* popup, const std::string& factoryType, int) {
              if (auto* p = dynamic_cast<CommodityUnlockPopup*>(popup)) p->showImages(factoryType);
          }}},
        // The building fills it in (setValues) right after.
        {DEMOLISH_POPUP, "demolish_popup.ccbi", "DemolishPopup", Z_POPUP, madeBy<DemolishPopup>()},
        {MONEY_EARNED_POPUP, nullptr, "MoneyEarnedPopup", kDefaultZ,
         {[](const std::string& text) { return eng::Ptr<eng::Node>(MoneyEarnedPopup::create(text)); }, nullptr}},
        {QUIT_POPUP, "quit_screen.ccbi", "QuitScreen", Z_QUIT, madeBy<QuitPopup>()},
        {MESSAGE_POPUP, "message_popup.ccbi", "MessagePopup", Z_QUIT, madeBy<MessagePopup>()},
    };
    return kinds;
}

// Null for a kind that has no entry, such as FEEDBACK_MESSAGE, which is shown by the notice layer
// rather than as a popup.
const PopupKind* popupKind(PopUpTypes t) {
    for (const PopupKind& k : popupKinds())
        if (k.type == t) return &k;
    return nullptr;
}

}  // namespace

GameClass::GameClass() = default;

// The shop records and the money packs are all raw pointers owned by this object. clearShopData
// covers only the shop lists, so the packs made by parseInAppTable are deleted here.
GameClass::~GameClass() {
    clearShopData();
    for (auto* p : coinPacks) delete p;
    for (auto* p : bmPacks) delete p;
}

// The building types that count as factories for commodity prices. A type not in this list keeps
// no count in getAvailCommoditiesInfo, so its commodities are not offered.
const std::vector<std::string>& GameClass::factoryTypes() {
    static const std::vector<std::string> types = {
        "fruit_factory",   "snack_factory",    "textile_factory",   "tea_factory",
        "coffee_factory",  "rubber_factory",   "nut_factory",       "artifacts_factory",
        "jewellery_factory", "dairy_factory",  "detergent_factory",
    };
    return types;
}

// ================================================================ loading

void GameClass::parseGameData() {
    // While this is set, XP changes, worker assignments and inventory additions are not written
    // back, and levels are not announced: the values come from the tables being read.
    gameLoading = true;
    CoreXMLParser::getInstance();
    SQLHelper* db = sql();
    // What loading writes (the first start's transfer, catch-ups, counter resets) lands whole.
    SQLHelper::Transaction tx(db);
    if (db) db->createDB();

    // Shop lists and buildings are emptied first because the row parsers append; without this a
    // second load would list them twice.
    clearShopData();
    buildings.clear();
    if (db)
        for (const char* table : kTablesInLoadOrder) db->openTableWithName(table);

    // Needs both the commodity rows and the placed buildings, so it waits until the last table has
    // been read.
    getAvailCommoditiesInfo();
    if (MainClass* m = mainScene()) m->onGameLoaded();
    if (!editMode)
        if (Hud* h = hud())
            if (QuestManager* qm = quests()) h->setQuestNumber(qm->completedCount);
    showZoneButtons(playerLevel >= zoneUnlockLevel);
    gameLoading = false;

    // Research found running is resumed only now, when the buildings exist and
    // setProductUpgradeData can find the centre. The list is swapped out first, so it is already
    // empty while the entries are worked through. They are passed with save off, because their
    // rows already hold this state and a new write would restart the stored time.
    std::vector<ProductAttributeStat> pending;
    pending.swap(pendingAttributeResearch);
    for (const ProductAttributeStat& p : pending)
        setProductUpgradeData(p.productId, p.attribute, p.level, true, p.remaining, p.researchCenterUID, false);
    FacebookInterface::checkTapPoints();
    showPendingNotices();
}

// The open and locked buttons stand for the same place in the HUD, so they are switched as a pair
// and one of them is visible.
void GameClass::showZoneButtons(bool westOpen) {
    // A building waiting to be placed keeps the placement HUD, which has no zone buttons.
    if (constructionMode) return;
    setHudMemberVisible("westzoneButton", westOpen);
    setHudMemberVisible("westzonebwButton", !westOpen);
}

// Joins the waiting notices into one message, a line each. A line comes from the game text, else
// from kNoticeFallbacks, else it is the key itself, so even an unknown notice shows something.
void GameClass::showPendingNotices() {
    SQLHelper* db = sql();
    if (!db || db->pendingNotices.empty()) return;
    std::string text;
    for (const std::string& key : db->pendingNotices) {
        std::string line = gameText[key];
        if (line.empty()) {
            auto it = kNoticeFallbacks.find(key);
            line = it != kNoticeFallbacks.end() ? it->second : key;
        }
        text += (text.empty() ? "" : "\n") + line;
    }
    // Emptied before showing, so the same notices are not repeated by a later load; the text has
    // already been built.
    db->pendingNotices.clear();
    MainClass* m = mainScene();
    if (!m) return;
    if (m->feedback) {
        showPopUp(FEEDBACK_MESSAGE, text);
        return;
    }
    // The notice layer is made right after loading: show it on the next frame.
    m->scheduleOnce(
        [text](float) {
            // Runs a frame later, so it holds its own copy of the text and asks for the main scene
            // and game again instead of keeping `this`, which may have been replaced by then.
            MainClass* main = MainClass::getInstance();
            if (main->game) main->game->showPopUp(FEEDBACK_MESSAGE, text);
        },
        0.0f, "startupNotice");
}

// Deletes the records as well as the list entries, so a pointer taken from a shop list must not be
// kept across a load. It is used both at the start of loading and by the destructor; clearing the
// lists makes a repeated call harmless.
void GameClass::clearShopData() {
    for (auto* r : shopResidences) delete r;
    for (auto* r : shopFactories) delete r;
    for (auto* r : shopResearchCenters) delete r;
    for (auto* r : shopTrainingCenters) delete r;
    for (auto* r : shopRecreationStructures) delete r;
    for (auto* r : shopProductionMaterials) delete r;
    shopResidences.clear();
    shopFactories.clear();
    shopResearchCenters.clear();
    shopTrainingCenters.clear();
    shopRecreationStructures.clear();
    shopProductionMaterials.clear();
}

// ---------------------------------------------------------------- gifts and friend requests

void GameClass::refreshMessagePopup() {
    if (auto* p = dynamic_cast<MessagePopup*>(popupFor(MESSAGE_POPUP))) p->getData();
}

void GameClass::addReceivedRequest(const std::string& requestId, const std::string& itemId, int count,
                                   const std::string& senderId, const std::string& message, int kind) {
    // Requests live in the open message popup and nowhere else here, so the popup is looked up
    // first and the other checks are skipped without it.
    auto* p = dynamic_cast<MessagePopup*>(popupFor(MESSAGE_POPUP));
    if (!p) return;  // nobody is looking: the request is not kept
    if (kind != 1 && kind != 2) {
        eng::logWarning("gifts: request %s of kind %d dropped", requestId.c_str(), kind);
        return;
    }
    // The same test acceptGift makes later, so a gift that could not be accepted is not listed in
    // the first place. It has logged the detailed reason already; this line adds which request it
    // was.
    if (!isAcceptableGift(itemId, count)) {
        eng::logWarning("gifts: request %s dropped", requestId.c_str());
        return;
    }
    MessagePopup::GameRequest r;
    r.requestId = requestId;
    r.itemId = itemId;
    r.count = count;
    r.senderId = senderId;
    r.message = message;
    r.kind = kind;
    p->requests.push_back(r);
}

// Decides by count first and then by item. "conmat" is accepted by name because it is a player
// counter and need not have a row in the Items table; other ids must match a catalogue item
// exactly.
bool GameClass::isAcceptableGift(const std::string& itemId, int count) const {
    if (count < 1 || count > kMaxGiftCount) {
        eng::logWarning("gifts: count %d refused (1 to %d)", count, kMaxGiftCount);
        return false;
    }
    if (itemId == "conmat") return true;
    for (const ItemStruct& i : items)
        if (i.itemId == itemId) return true;
    eng::logWarning("gifts: item \"%s\" is not in the catalogue", itemId.c_str());
    return false;
}

// Checks again although listed requests were checked, so that a direct call keeps the same limits.
// Construction material goes to its counter and everything else to the inventory; false means
// nothing was given.
bool GameClass::acceptGift(const std::string& itemId, int count) {
    if (!isAcceptableGift(itemId, count)) return false;
    if (itemId == "conmat") addToPlayerConmat(count);
    else addToInventory(itemId, count);
    return true;
}

// ---------------------------------------------------------------- levels and counters tables

void GameClass::parseLevelUpTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    LevelDataStruct l;
    std::string bad;
    l.level = r.bounded("Level", 0, kMaxCount, bad);
    l.xp = r.bounded("XP", 0, kMaxPrice, bad);
    if (refused("LevelUpData", r.text("Level"), bad)) return;
    // The position in this list matters: parseUnlockTable looks for level 3 at index 2, and
    // upgradeGameLevel takes the following entry as the next level. The rows therefore have to
    // arrive in rising order from level 1 with no gaps.
    levels.push_back(l);
}

void GameClass::parseUnlockTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    int level = r.integer("Level");
    std::string type = r.text("Type");
    std::string id = r.text("Id");
    // A zone row sets the level that opens the zone and belongs to no level entry, so it is
    // handled before the range check.
    if (type == "zone") {
        zoneUnlockLevel = level;
        return;
    }
    if (level < 1 || level > static_cast<int>(levels.size())) return;  // no such level entry
    LevelDataStruct& entry = levels[level - 1];
    // A level holds one factory, so a second factory row for it replaces the first, while houses
    // and recreational structures add up.
    if (type == "factory") entry.unlockedFactory = id;
    else if (type == "house") entry.unlockedHouses.push_back(id);
    else if (type == "recreationalStructure") entry.unlockedRecreation.push_back(id);
}

void GameClass::parseXpGainsTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    minigamePlayXP = r.integer("MinigamePlay");
    constructionXP = r.integer("BuildingConstruction");
    upgradeXP = r.integer("buildingUpgrade");
    maintenanceXP = r.integer("buildingMaintenance");
    certUnlockXP = r.integer("certiUnlockXPGain");
}

// Keeps the rule that assigned workers do not exceed the total, which stops totalWorkers -
// assignedWorkers from going negative. With 12 assigned and 10 in total, assigned becomes 10. The
// assigned number gives way, not the total; callers work out availableWorkers afterwards.
void GameClass::clampWorkers(const char* where) {
    if (totalWorkers >= assignedWorkers) return;
    eng::logWarning("%s: %d workers assigned but only %d supplied; assigned clamped to %d", where, assignedWorkers,
                    totalWorkers, totalWorkers);
    assignedWorkers = totalWorkers;
}

void GameClass::parsePlayerHUDTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    playerLevel = r.integer("Level");
    playerCoins = r.integer("Coins");
    playerXP = r.integer("XP");
    playerBankMoney = r.integer("BMCash");
    playerConmat = r.integer("Conmat");
    totalWorkers = r.integer("TotalWorkers");
    assignedWorkers = r.integer("AssignedWorkers");
    Utility::isMusicOn = r.integer("Music") != 0;
    // Comes before availableWorkers is worked out below, so a damaged row cannot produce a
    // negative count of free workers.
    clampWorkers("PlayerHUD");

    // Replays the levels up to the stored one, which sets currentLevelData and nextLevelData.
    // setPlayerXP below compares against those, so it must not run earlier.
    initialUpgradeTo(playerLevel);
    if (Hud* h = hud()) h->setPlayerLevel(playerLevel, false);
    if (!constructionMode) setHudMemberVisible("westzoneButton", playerLevel >= zoneUnlockLevel);
    if (Hud* h = hud()) {
        h->setPlayerCoins(playerCoins);
        h->setPlayerBMMoney(playerBankMoney);
        h->setPlayerConmat(playerConmat);
    }
    // Stored XP that already reaches the next threshold raises the level here, by one.
    setPlayerXP(playerXP);
    availableWorkers = totalWorkers - assignedWorkers;
    if (Hud* h = hud()) {
        h->setWorkersCount(availableWorkers, totalWorkers);
        h->showSoundBtn();
    }
}

void GameClass::parseFreeCashTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    std::string id = r.text("FreeCashId");
    std::string value = r.text("Value");
    // The table is a set of key and value rows read as text. The flags count as set on "1", but
    // ReachedMaxLevel on "true"; a row with another id is ignored.
    if (id == "tutorialInProgress") {
        tutorialStep = Utility::convertStringToInt(value);
        if (tutorialStep < 0) {
            eng::logWarning("tutorial step %d read as 0", tutorialStep);
            tutorialStep = 0;
        }
    }
    else if (id == "facebookLiked") facebookLiked = value == "1";
    else if (id == "twitterFollowing") twitterFollowing = value == "1";
    else if (id == "googleShared") googleShared = value == "1";
    else if (id == "ReachedMaxLevel") reachedMaxLevel = value == "true";
    else if (id == kFloatingPurchaseId) parseFloatingPurchase(value);
    // Tested after each row because the three flags arrive in separate rows; the offer disappears
    // with the row that completes them.
    if (facebookLiked && twitterFollowing && googleShared) {
        setHudMemberVisible("ysoldeButton", false);
        setHudMemberVisible("ysoldeLayer", false);
    }
}

void GameClass::parseUniqueCountersTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    // The table keeps counters for several worlds, so a row of another world must not overwrite
    // this one's building counter.
    if (r.integer("World") != static_cast<int>(currentWorld) || r.text("Id") != "allBuildingCounter") return;
    if (World* w = worldLayer()) w->buildingCounter = r.integer("Count");
}

void GameClass::parseQuestTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    auto* q = new QuestManager::Quest();
    q->questId = r.integer("Id");
    // Stored types start at 1 and the enum at 0, so a stored 4 becomes QUEST_CERTIFICATE (3). A
    // type outside 1 to 7 is logged and the quest is still kept.
    int type = r.integer("Type");
    if (type < 1 || type > 7)
        eng::logWarning("[GameClass] Did not recieve proper quest type. Make sure the type in Quest.XML is correct");
    // Out of range stays out of range: no event kind matches it.
    q->questType = static_cast<QuestTypes>(type - 1);
    q->desc = replaceEveryHash(r.text("Desc"));
    q->longDesc = replaceEveryHash(r.text("LongDesc"));
    q->targetId = r.text("TargetId");
    // A certificate quest has no amount to reach, so a target in its row is ignored; QuestPopup
    // also relies on this when it draws the bar.
    q->target = q->questType == QUEST_CERTIFICATE ? 0 : r.integer("Target");
    int status = r.integer("Status");
    q->isActive = status == 1;
    // A status other than 0 or 1 is taken as collected, so an unknown number does not offer a
    // reward again.
    q->isClaimed = status != 0 && status != 1;
    q->progress = r.integer("Progress");
    // Works from the record, not from the row, so the type, target, status flags and progress have
    // to be filled in before this call.
    q->isCompleted = QuestManager::completedByRow(*q);
    q->characterTag = r.integer("CharacterTag");
    q->coinReward = r.integer("CoinReward");
    q->xpReward = r.integer("XPReward");
    // The manager owns the record from here on. Without a manager nobody would, so it is deleted.
    if (QuestManager* qm = quests())
        qm->addQuest(q);
    else
        delete q;
}

// ---------------------------------------------------------------- catalogue tables

bool GameClass::inCurrentZone(const std::vector<std::string>& worlds) const {
    // The zones in a record are kept as text, so the current world's number is turned into text
    // for the comparison: world 1 matches the entry "1".
    return Utility::existsInVector(worlds, std::to_string(static_cast<int>(currentWorld)));
}

// Reads the columns the five kinds of building share. The speed-up column is passed in because its
// name differs between the tables; a name the table lacks reads as 0 with no warning, so check it
// against the table when changing it. False means the record was refused and logged, and the
// caller's unique_ptr then frees it.
bool GameClass::fillShopBuilding(ShopBuildingData& s, int argc, char** argv, char** colName,
                                 const char* speedUpColumn, const char* table) {
    Row r{argc, argv, colName};
    std::string bad;
    s.displayName = r.text("DisplayName");
    s.type = r.text("Type");
    s.xpGain = r.bounded("XPGain", 0, kMaxPrice, bad);
    // Every building starts locked. The PlayerHUD row comes later in the load order, and its level
    // replay sets the flag on what the player has reached.
    s.unlocked = false;
    // The lower bound is 1 here, unlike the prices and times, because a building has to cover at
    // least one tile in each direction.
    s.rowOccupancy = r.bounded("RowOccp", 1, kMaxFootprint, bad);
    s.colOccupancy = r.bounded("ColOccp", 1, kMaxFootprint, bad);
    s.resalePercent = r.bounded("ResaleByPercent", 0, 100, bad);
    s.maintenanceCost = r.bounded("MaintenanceCost", 0, kMaxPrice, bad);
    s.maintenanceTime = r.bounded("MaintenanceTime", 0, kMaxSeconds, bad);
    s.cost = r.bounded("Cost", 0, kMaxPrice, bad);
    s.bmCost = r.bounded("BMCost", 0, kMaxPrice, bad);
    s.requiredConmat = r.bounded("RequiredConmat", 0, kMaxPrice, bad);
    s.constructionTime = r.bounded("ConstructionTime", 0, kMaxSeconds, bad);
    s.speedUpCost = r.bounded(speedUpColumn, 0, kMaxPrice, bad);
    s.availableInWorlds = Utility::breakSentence(r.text("AvailableInWorld"));
    return !refused(table, s.type, bad);
}

void GameClass::parseShopHouseTable(int argc, char** argv, char** colName) {
    auto rec = std::make_unique<ShopResidence>();
    if (!fillShopBuilding(*rec, argc, argv, colName, "ConstSpeedupCost", "ShopHouses")) return;
    std::string bad;
    // A second `bad` string is needed because fillShopBuilding keeps its own and has already
    // judged the shared columns. The capacity is stored both in the common field and in the
    // house's own.
    rec->capacity = rec->houseCapacity = Row{argc, argv, colName}.bounded("Capacity", 0, kMaxCount, bad);
    if (refused("ShopHouses", rec->type, bad)) return;
    // Houses carry no maintenance, so what fillShopBuilding read from those columns is
    // overwritten.
    rec->maintenanceCost = rec->maintenanceTime = 0;
    // Records of other zones are dropped, freed by the unique_ptr. The shop lists therefore fit
    // one zone only and have to be loaded again when currentWorld changes.
    if (inCurrentZone(rec->availableInWorlds)) shopResidences.push_back(rec.release());
}

void GameClass::parseShopFactoryTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    auto rec = std::make_unique<ShopFactory>();
    if (!fillShopBuilding(*rec, argc, argv, colName, "CostSpeedupCost", "ShopFactories")) return;
    std::string bad;
    // The common capacity field and the factory's own one receive the same number and have to be
    // changed together.
    rec->capacity = rec->workerCapacity = r.bounded("WorkerCapacity", 0, kMaxCount, bad);
    rec->workersIncrement = r.bounded("WorkersIncrementBy", 0, kMaxCount, bad);
    rec->upgradePercent = r.bounded("UpgradeByPercent", 0, 1000, bad);
    rec->upgradeTime = r.bounded("UpgradeTime", 0, kMaxSeconds, bad);
    rec->upgradeCost = r.bounded("UpgradeBMCost", 0, kMaxPrice, bad);
    if (refused("ShopFactories", rec->type, bad)) return;
    if (inCurrentZone(rec->availableInWorlds)) shopFactories.push_back(rec.release());
}

void GameClass::parseShopResearchCentersTable(int argc, char** argv, char** colName) {
    auto rec = std::make_unique<ShopResearchCenter>();
    if (!fillShopBuilding(*rec, argc, argv, colName, "ConstSpeedupCost", "ShopResearchCenters")) return;
    if (inCurrentZone(rec->availableInWorlds)) shopResearchCenters.push_back(rec.release());
}

void GameClass::parseShopTrainingCentersTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    auto rec = std::make_unique<ShopTrainingCenter>();
    if (!fillShopBuilding(*rec, argc, argv, colName, "ConstSpeedupCost", "ShopTrainingCenters")) return;
    std::string bad;
    rec->timeToTrain = r.bounded("TimeToTrain", 0, kMaxSeconds, bad);
    rec->trainingSpeedUpCost = r.bounded("SpeedupCost", 0, kMaxPrice, bad);
    if (refused("ShopTrainingCenters", rec->type, bad)) return;
    if (inCurrentZone(rec->availableInWorlds)) shopTrainingCenters.push_back(rec.release());
}

void GameClass::parseShopRecreationalStructuresTable(int argc, char** argv, char** colName) {
    auto rec = std::make_unique<ShopRecreationStructure>();
    if (!fillShopBuilding(*rec, argc, argv, colName, "ConstSpeedupTime", "ShopRecreationalStructures")) return;
    if (inCurrentZone(rec->availableInWorlds)) shopRecreationStructures.push_back(rec.release());
}

void GameClass::parseShopProductionMaterialTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    auto rec = std::make_unique<ShopProductionMaterial>();
    std::string bad;
    rec->materialId = r.text("MaterialId");
    // The picture's file name is derived from the id, so a material's picture must be named after
    // its MaterialId.
    rec->imageName = rec->materialId + ".png";
    rec->displayName = r.text("DisplayName");
    rec->price = r.bounded("Price", 0, kMaxPrice, bad);
    rec->bmCost = r.bounded("BMCost", 0, kMaxPrice, bad);
    rec->associatedFactoryType = r.text("AssociatedFactoryType");
    rec->unlocked = false;
    rec->availableInWorlds = Utility::breakSentence(r.text("AvailableInWorld"));
    if (refused("ShopProductionMaterial", rec->materialId, bad)) return;
    if (inCurrentZone(rec->availableInWorlds)) shopProductionMaterials.push_back(rec.release());
}

void GameClass::parseProductTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    Product p;
    std::string bad;
    p.productId = r.text("productId");
    p.productName = r.text("productName");
    p.productImage = r.text("productImage");
    p.researchCenter = r.text("researchCenter");
    p.rCost = r.bounded("rCost", 0, kMaxPrice, bad);
    p.rBmCost = r.bounded("rBmCost", 0, kMaxPrice, bad);
    p.rCertCost = r.bounded("rCertCost", 0, kMaxPrice, bad);
    p.rSpeedupCost = r.bounded("rSpeedupCost", 0, kMaxPrice, bad);
    p.rTime = r.bounded("rTime", 0, kMaxSeconds, bad);
    p.rXpGain = r.bounded("rXpGain", 0, kMaxPrice, bad);
    p.rCert = r.text("rCert");
    p.pCost = r.bounded("pCost", 0, kMaxPrice, bad);
    p.pBmCost = r.bounded("pBmCost", 0, kMaxPrice, bad);
    p.pSellingCost = r.bounded("pSellingCost", 0, kMaxPrice, bad);
    p.pSpeedupCost = r.bounded("pSpeedupCost", 0, kMaxPrice, bad);
    p.pTime = static_cast<float>(r.bounded("pTime", 0, kMaxSeconds, bad));
    p.pTimeReduction = r.bounded("pTimeReduction", 0, kMaxSeconds, bad);
    p.pGain = r.bounded("pGain", 0, kMaxPrice, bad);
    p.pXpGain = r.bounded("pXpGain", 0, kMaxPrice, bad);
    p.pMatCountRequired = r.bounded("pMatCountRequired", 0, kMaxCount, bad);
    int minigameScore = r.bounded("minigameScore", 0, kMaxPrice, bad);
    // One check covers all the numbers above, including minigameScore. A refused product adds no
    // certificate either, which keeps products and certificates in step.
    if (refused("Product", p.productId, bad)) return;
    products.push_back(p);

    // Each product brings its certificate, appended in table order. certificatePrerequisiteMet
    // takes the entry before a certificate as its prerequisite, so the order of the Product rows
    // is the order in which licences can be bought.
    CertificateStruct c;
    c.certId = p.rCert;
    c.minigameScore = minigameScore;
    c.milestonePicture = Utility::removeFromString(p.researchCenter, "_rnd") + "/" + p.productImage;
    certificates.push_back(c);
}

void GameClass::parseItemsTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    items.push_back({r.text("ItemName"), r.text("ItemId"), r.text("AssociatedFactory")});
}

void GameClass::parseRawMaterialTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    CommodityStruct c;
    c.factoryType = r.text("FactoryType");
    c.name = r.text("Name");
    c.imageName = r.text("ImageName");
    c.minPrice = r.integer("MinPrice");
    c.maxPrice = r.integer("MaxPrice");
    c.priceIncRate = static_cast<float>(r.integer("PriceIncRate"));
    c.percent = r.integer("Percent");
    commodities.push_back(c);
}

void GameClass::parseGameValuesTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    miniGamePlayTime = r.integer("miniGamePlayTime");
    commodityPopInterval = r.integer("commodityPopInterval");
    powerUpPopInterval = r.integer("powerUpPopInterval");
    timeGain = r.integer("timeGain");
    powerUpStayTime = r.integer("powerUpStayTime");
}

void GameClass::parseInAppTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    // Read by position: the first column is the kind, and the next holds a pack's first text or
    // the reward. A reward row sets one number, while each pack row adds an owned record that the
    // destructor deletes.
    std::string kind = r.at(0);
    if (kind == "coins" || kind == "mon") {
        auto* pack = new inAppButtons{r.at(1), r.at(2)};
        (kind == "coins" ? coinPacks : bmPacks).push_back(pack);
    } else if (kind == "fb") {
        facebookReward = Utility::convertStringToInt(r.at(1));
    } else if (kind == "twitter") {
        twitterReward = Utility::convertStringToInt(r.at(1));
    } else if (kind == "google") {
        googleReward = Utility::convertStringToInt(r.at(1));
    }
}

void GameClass::parseTutorialTable(int argc, char** argv, char** colName) {
    // The texts have no key here, so the order of the rows is what identifies them.
    tutorialTexts.push_back(replaceFirstHash(SQLHelper::columnText(argc, argv, colName, "Text")));
}

void GameClass::parseGameTextTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    gameText[r.text("Id")] = replaceFirstHash(r.text("Text"));
}

// ---------------------------------------------------------------- stock and research tables

void GameClass::parseInventoryTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    if (argc < 3) return;
    // The count is the third column, which the length check above has made sure exists.
    const int count = Utility::convertStringToInt(r.at(2));
    // Nobody holds fewer than none: a negative count would let research take items never owned.
    if (count < 0 && refused("Inventory", r.at(0), "ItemCount=" + r.at(2))) return;
    inventory[r.at(0)] = count;
}

void GameClass::parseProductionMaterialTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    productionMaterial[r.text("FactoryId")] = r.integer("ProductionMaterialCount");
}

void GameClass::parseCertificatesTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    std::string certId = r.text("CertId");
    bool done = r.integer("ResearchDone") != 0;
    // Works on the lists the Product table filled, which is why that table is loaded earlier. The
    // researched flag of a product and the researchDone flag of its certificate are set from the
    // same number.
    for (Product& p : products)
        if (p.rCert == certId) p.researched = done;
    // Having a row at all means the certificate is owned; ResearchDone only says whether the
    // product's research is finished. A certificate can therefore be unlocked and not yet
    // researched.
    for (CertificateStruct& c : certificates)
        if (c.certId == certId) {
            c.unlocked = true;
            c.researchDone = done;
        }
}

void GameClass::parseProductUpgradeTable(int argc, char** argv, char** colName) {
    ProductAttributeData data;
    std::string productId;
    // Walked in column order: a count applies to the item added last.
    for (int i = 0; i < argc; ++i) {
        if (!colName[i]) continue;
        const char* name = colName[i];
        std::string value = argv[i] ? argv[i] : "";
        auto is = [name](const char* column) { return strcasecmp(name, column) == 0; };
        // Matches ReqItem1 to ReqItem5 and their count columns. The eighth character is looked at
        // only once the first seven have matched, so a shorter name is not read past its end. In
        // "ReqItem3Count" the text from position 8 is "Count"; in "ReqItem3" it is the end of the
        // name.
        bool reqItem = strncasecmp(name, "ReqItem", 7) == 0 && name[7] >= '1' && name[7] <= '5';
        if (is("ProductId")) {
            productId = value;
        } else if (is("AttributeName")) {
            data.attributeName = value;
        } else if (is("Level")) {
            data.level = Utility::convertStringToInt(value);
        } else if (is("Time")) {
            data.time = Utility::convertStringToInt(value);
        } else if (reqItem && name[8] == '\0') {
            // Added with a count of 0, which the item's count column fills in when it comes. An
            // empty cell means the slot is unused.
            if (!value.empty()) data.requiredItems.push_back({value, 0});
        } else if (reqItem && strcasecmp(name + 8, "Count") == 0) {
            if (!value.empty() && !data.requiredItems.empty())
                data.requiredItems.back().count = Utility::convertStringToInt(value);
        }
    }
    upgradeProductId_ = productId;
    bool known = false;
    for (const char* a : kAttributes) known = known || data.attributeName == a;
    // An attribute outside the four is left out before it reaches the working state, where it
    // would count towards the four that complete a product.
    if (!known) return;

    std::vector<ProductAttributeData>& working = upgradeWorking_[data.attributeName];
    working.push_back(data);
    if (working.size() == 1) upgradeGroup_.push_back(working);
    // The working state lives across calls, since one call sees one row. When the fourth different
    // attribute has arrived, the group is stored under the product id of the current row and both
    // containers are emptied for the next product, so the rows of one product have to stand
    // together.
    if (upgradeGroup_.size() == 4) {
        productLevelData.push_back({upgradeProductId_, upgradeGroup_});
        upgradeGroup_.clear();
        upgradeWorking_.clear();
    }
}

void GameClass::parseProductCurrentStatsTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    ProductAttributeStat s;
    s.productId = r.text("ProductId");
    s.attribute = r.text("Attribute");
    s.level = r.integer("Level");
    s.inProgress = r.integer("Upgrading") != 0;
    const char* start = r.value("StartTime");
    s.startTime = start ? start : "0";
    s.researchCenterUID = r.integer("ResearchCenterUID");
    s.world = r.integer("World");
    s.totalTime = r.integer("TotalTime");
    if (s.inProgress) {
        // Never below nothing left, and a stamp from the future (clock set back) is no time passed.
        s.remaining = 0;
        // A start time of "0" means there is no stamp to count from, so the remaining time stays
        // 0. With a stamp, 600 seconds in all and 250 passed leave 350; 700 passed would give -100
        // and is raised to 0.
        if (s.startTime != "0") {
            const int elapsed = std::max(0, Utility::convertStringToInt(FacebookInterface::getTimeElapsed(s.startTime)));
            s.remaining = std::max(0, r.integer("TotalTime") - elapsed);
        }
    }
    // Stored for every zone, while only a copy for the current zone goes on the pending list.
    // parseGameData works through that list after loading, when the centre can be found.
    attributeStats.push_back(s);
    // Only the zone on screen has the research centre: uid 101 of the other zone is another building.
    if (s.inProgress && s.world == static_cast<int>(currentWorld)) pendingAttributeResearch.push_back(s);
}

void GameClass::parseWarehouseTable(int argc, char** argv, char** colName) {
    Row r{argc, argv, colName};
    // A row that holds no units, or no count at all, is nothing to sell: it is left out.
    std::string bad;
    // The lower bound of 1 makes an empty row fail the check. The upper bound is the largest int,
    // so a value beyond it is refused instead of wrapping.
    const int count = r.bounded("ProductCount", 1, std::numeric_limits<int>::max(), bad);
    if (refused("Warehouse", r.text("ProductId"), bad)) return;
    // Not saved, because the row has just come from the table it would be written to.
    addToWarehouse(r.text("ProductId"), count, false);
}

// ================================================================ counters

void GameClass::showNotice(const std::string& key) { showPopUp(FEEDBACK_MESSAGE, gameText[key]); }

// Sets the new total and is the common path for coin changes: the add and reduce methods end here.
// A negative total is refused with a notice and nothing changes. Coin quests are told the signed
// difference, so going from 500 to 450 reports -50. Code that must not count towards quests
// changes playerCoins directly, as addInAppToPlayerCoins and cancelFloatingPurchase do.
void GameClass::setPlayerCoins(int v) {
    if (v < 0) {
        showNotice("commodity_no_money");
        return;
    }
    int old = playerCoins;
    if (QuestManager* qm = quests()) qm->updateQuestData(QUEST_COINS, v - old);
    playerCoins = v;
    if (Hud* h = hud()) h->setPlayerCoins(v);
    if (v < old) Utility::getInstance()->showCoinsDeductAnimation();
    if (SQLHelper* db = sql()) db->savePlayerHud();
}

void GameClass::addToPlayerCoins(int a) { setPlayerCoins(playerCoins + a); }

// All or nothing: an amount larger than the balance takes no coins and shows the notice. Nothing
// is returned, so a caller that hands something over in exchange should ask hasEnoughCoins first.
void GameClass::reducePlayerCoins(int a) {
    if (playerCoins - a < 0) {
        showNotice("commodity_no_money");
        return;
    }
    setPlayerCoins(playerCoins - a);
}

// More than a test: a false answer has already shown the player the notice, so it suits an actual
// purchase and not a silent check such as greying out a button. The bank money and material
// versions behave alike.
bool GameClass::hasEnoughCoins(int a) {
    if (playerCoins >= a) return true;
    showNotice("commodity_no_money");
    return false;
}

// Follows the same rule as coins: a negative total is refused with a notice. Only a loss is
// animated, and no quest hears of the change.
void GameClass::setPlayerBankMoney(int v) {
    if (v < 0) {
        showNotice("commodity_no_money");
        return;
    }
    if (v < playerBankMoney) Utility::getInstance()->showBankMoneyLossAnim();
    playerBankMoney = v;
    if (Hud* h = hud()) h->setPlayerBMMoney(v);
    if (SQLHelper* db = sql()) db->savePlayerHud();
}

bool GameClass::hasEnoughBankMoney(int a) {
    if (playerBankMoney >= a) return true;
    showNotice("commodity_no_money");
    return false;
}

// Saves the new amount but does not touch the HUD, unlike the coin and bank money setters. The add
// and reduce methods below refresh the HUD themselves, and a direct caller has to do so too.
void GameClass::setPlayerConmat(int v) {
    if (v < 0) {
        showNotice("not_enough_conmat");
        return;
    }
    playerConmat = v;
    if (SQLHelper* db = sql()) db->savePlayerHud();
}

void GameClass::addToPlayerConmat(int a) {
    setPlayerConmat(playerConmat + a);
    if (Hud* h = hud()) h->setPlayerConmat(playerConmat);
}

// Refuses an amount larger than the stock and leaves it unchanged, so 5 from a stock of 3 shows
// the notice and keeps 3.
void GameClass::reducePlayerConmat(int a) {
    if (playerConmat - a < 0) {
        showNotice("not_enough_conmat");
        return;
    }
    setPlayerConmat(playerConmat - a);
    if (Hud* h = hud()) h->setPlayerConmat(playerConmat);
}

bool GameClass::hasEnoughConmat(int a) {
    if (playerConmat >= a) return true;
    showNotice("not_enough_conmat");
    return false;
}

void GameClass::setPlayerLevel(int level) {
    playerLevel = level;
    // Loading and zone switches replay every level reached: shown, not celebrated again.
    const bool reached = levelsInitialised && !zoneSwitching && !gameLoading;
    if (Hud* h = hud()) h->setPlayerLevel(level, reached);
}

void GameClass::setPlayerXP(int xp) {
    // Takes the new lifetime total, not the amount gained.
    playerXP = xp;
    Utility::getInstance()->showXPGainAnimation();
    // One level per call, even past several thresholds.
    if (playerXP >= nextLevelData.xp && !reachedMaxLevel) upgradeGameLevel(nextLevelData.level);
    // The bar shows the way through the current level, not the lifetime total.
    const float fraction = Hud::levelBarFraction(playerXP, currentLevelData.xp, nextLevelData.xp);
    // Drawn after a possible level change, so the threshold and the fraction belong to the new
    // level.
    if (Hud* h = hud()) h->setPlayerXP(playerXP, nextLevelData.xp, fraction);
    // Written at once: experience (and a level it reached) must not wait for the next change
    // of coins, or quitting first would lose it.
    if (!gameLoading)
        if (SQLHelper* db = sql()) db->savePlayerHud();
}

// Takes both numbers and derives the free workers from them after clamping: 4 assigned of 10
// leaves 6. It only updates memory and the HUD; saving is left to the caller, as in assignWorkers.
void GameClass::setAssignedWorkersCount(int assigned, int total) {
    assignedWorkers = assigned;
    totalWorkers = total;
    clampWorkers("setAssignedWorkersCount");
    availableWorkers = totalWorkers - assignedWorkers;
    if (Hud* h = hud()) h->setWorkersCount(availableWorkers, totalWorkers);
}

void GameClass::setAvailableWorkersCount(int n) {
    // New free workers are new workers, so the total moves by the same difference. With 10 in
    // total, 4 assigned and 6 free, setting 9 free makes the total 13. This line needs the old
    // availableWorkers, so it has to come before the assignment.
    totalWorkers += n - availableWorkers;
    availableWorkers = n;
    // Reached when n is negative. From 10 in total and 4 assigned, n = -2 makes the total 2;
    // assigned is then cut to 2 and the free count becomes 0 instead of -2.
    if (totalWorkers < assignedWorkers) {
        clampWorkers("setAvailableWorkersCount");
        availableWorkers = totalWorkers - assignedWorkers;
    }
    if (Hud* h = hud()) h->setWorkersCount(availableWorkers, totalWorkers);
    // The assigned number is written as total minus free, which equals assignedWorkers once the
    // lines above have run.
    if (SQLHelper* db = sql())
        db->runQuery("updateWorkerCount", "UPDATE PlayerHUD SET 'AssignedWorkers'=" +
                                              std::to_string(totalWorkers - availableWorkers) +
                                              ", 'TotalWorkers'=" + std::to_string(totalWorkers));
}

// Makes `level` the current one: it moves the level window, opens the zone, announces the level
// where that is due and unlocks its buildings. A level the table lacks matches no entry and
// changes nothing. Unlocks cover this level alone, so reaching level 5 from the start needs a call
// for each level before it, as initialUpgradeTo makes.
void GameClass::upgradeGameLevel(int level) {
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].level != level) continue;
        currentLevelData = levels[i];
        // The zone opens at its level (the level before the change left the locked button
        // showing until the level after it).
        if (currentLevelData.level >= zoneUnlockLevel) showZoneButtons(true);
        // On the last level there is nothing to move on to, so nextLevelData keeps its old
        // threshold. The flag then stops setPlayerXP from raising the level again on each further
        // gain.
        if (i + 1 < levels.size())
            nextLevelData = levels[i + 1];
        else
            reachedMaxLevel = true;
        setPlayerLevel(currentLevelData.level);
        // The popup is opened first and given its number afterwards. popupFor returns null if it
        // could not be shown, and the cast then skips the number.
        if (levelsInitialised && !zoneSwitching) {
            showPopUp(LEVELUP_POPUP);
            if (auto* p = dynamic_cast<LevelUpPopup*>(popupFor(LEVELUP_POPUP))) p->setLevelNumber(currentLevelData.level);
        }

        const LevelDataStruct& unlocks = currentLevelData;
        // Sets flags only on the records in the shop lists, which hold the current zone's
        // buildings. Flags are not taken back here, so repeating a level is harmless. A level
        // names at most one factory, so the search ends at the match.
        if (!unlocks.unlockedFactory.empty()) {
            for (ShopFactory* f : shopFactories)
                if (f->type == unlocks.unlockedFactory) {
                    f->unlocked = true;
                    break;
                }
        }
        for (ShopResidence* h : shopResidences)
            if (Utility::existsInVector(unlocks.unlockedHouses, h->type)) h->unlocked = true;
        for (ShopRecreationStructure* rc : shopRecreationStructures)
            if (Utility::existsInVector(unlocks.unlockedRecreation, rc->type)) rc->unlocked = true;
    }
}

void GameClass::initialUpgradeTo(int n) {
    // Judged on the stored level before it is cut to the table below, because only an exact match
    // with the last entry counts as having reached the end.
    if (!levels.empty() && n == levels.back().level) reachedMaxLevel = true;
    // Only levels the table has do anything: a level beyond the table must not count to it.
    int top = 0;
    for (const LevelDataStruct& l : levels) top = std::max(top, l.level);
    // A stored level of 5000 with a table ending at 30 replays up to 30 and stops.
    n = std::min(n, top);
    for (int i = 0; i <= n; ++i) upgradeGameLevel(i);
    // Set after the replay, so the levels just repeated opened no popup while the next one earned
    // will.
    levelsInitialised = true;
}

// Adds the bought coins directly, without setPlayerCoins, so they do not count as earned coins for
// quests. The pending amount is set to 0 right after it is added, so a second call adds nothing.
void GameClass::addInAppToPlayerCoins() {
    playerCoins += FacebookInterface::coinMoney;
    FacebookInterface::coinMoney = 0;
    if (Hud* h = hud()) h->setPlayerCoins(playerCoins);
    // Paid for: written at once, not at the next change of another counter.
    if (SQLHelper* db = sql()) db->savePlayerHud();
}

// Works like the coin version: takes the pending amount once, clears it, refreshes the HUD and
// saves.
void GameClass::addInAppToPlayerBankMoney() {
    playerBankMoney += FacebookInterface::bankMoney;
    FacebookInterface::bankMoney = 0;
    if (Hud* h = hud()) h->setPlayerBMMoney(playerBankMoney);
    if (SQLHelper* db = sql()) db->savePlayerHud();
}

// ================================================================ free cash

namespace {
// Describes an offer by pointers to the members that hold its flag and reward, so one piece of
// code serves all the offers. They are applied to an object with ->*.
struct FreeCashOfferRecord {
    bool GameClass::*flag;
    int GameClass::*reward;
    const char* id;  // its FreeCash row
};
FreeCashOfferRecord offerRecord(GameClass::FreeCashOffers offer) {
    switch (offer) {
        case GameClass::OFFER_FACEBOOK: return {&GameClass::facebookLiked, &GameClass::facebookReward, "facebookLiked"};
        case GameClass::OFFER_TWITTER:
            return {&GameClass::twitterFollowing, &GameClass::twitterReward, "twitterFollowing"};
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enum.
        case GameClass::OFFER_GOOGLE: break;
    }
    return {&GameClass::googleShared, &GameClass::googleReward, "googleShared"};
}
}  // namespace

bool GameClass::freeCashOfferTaken(FreeCashOffers offer) const { return this->*offerRecord(offer).flag; }

// Pays an offer's reward once: false means it was already taken and nothing changed. The order of
// the writes matters less than their being inside one transaction, which ends when the function
// returns.
bool GameClass::takeFreeCashOffer(FreeCashOffers offer) {
    const FreeCashOfferRecord r = offerRecord(offer);
    if (this->*r.flag) return false;
    SQLHelper* db = sql();
    // The reward and the flag land together or not at all.
    SQLHelper::Transaction tx(db);
    // Set before the reward is added, because that already saves and the saves that follow should
    // see the offer as taken.
    this->*r.flag = true;
    setPlayerBankMoney(playerBankMoney + this->*r.reward);
    // The save of the game does not write the Twitter flag: the row is written here.
    if (db) db->runQuery("freeCashFacebook", "UPDATE FreeCash SET Value = 1 WHERE FreeCashId = ?", {r.id});
    Utility::saveGame();
    if (Hud* h = hud()) h->refreshFreeCashOffers();
    return true;
}

// ================================================================ catalogue

void GameClass::getAvailCommoditiesInfo() {
    // Rebuilds the offer list from the placed buildings, so it has to be called again when
    // factories are added or removed. The counts are set to 0 for all types first; otherwise a
    // type whose last factory is gone would keep its old number.
    availableCommodities.clear();
    for (const std::string& t : factoryTypes()) factoryCounts[t] = 0;
    for (Building* b : buildings)
        if (Utility::existsInVector(factoryTypes(), b->buildingType)) ++factoryCounts[b->buildingType];
    // Walks the buildings and not the types, so a commodity is listed once for each factory of its
    // type: two tea factories give two entries for each tea commodity.
    for (Building* b : buildings) {
        for (const CommodityStruct& c : commodities) {
            if (c.factoryType != b->buildingType) continue;
            auto it = factoryCounts.find(c.factoryType);
            int n = it == factoryCounts.end() ? 0 : it->second;
            if (n <= 0) continue;
            CommodityStruct copy = c;
            // Each factory beyond the first raises the top price by `percent` of the base. With a
            // maxPrice of 200, a percent of 10 and 3 factories, it is 200 + 10 * 2 * 200 / 100 =
            // 240. The change is made on a copy, so the catalogue keeps its base price and
            // repeated calls do not pile up.
            copy.maxPrice = static_cast<int>(static_cast<float>(c.maxPrice) +
                                             static_cast<float>(c.percent) * static_cast<float>(n - 1) *
                                                 static_cast<float>(c.maxPrice) / 100.f);
            availableCommodities.push_back(copy);
        }
    }
}

std::vector<GameClass::CommodityStruct> GameClass::getUnlockedCommodities(const std::string& factoryType) const {
    // Finds the first commodity of the type and returns it with up to two rows after it, without
    // looking at their type. The table therefore has to keep a factory's three commodities
    // together. The end is capped at the list's size, and an unknown type gives an empty list.
    for (size_t i = 0; i < commodities.size(); ++i) {
        if (commodities[i].factoryType != factoryType) continue;
        size_t end = std::min(commodities.size(), i + 3);
        return std::vector<CommodityStruct>(commodities.begin() + static_cast<long>(i),
                                            commodities.begin() + static_cast<long>(end));
    }
    return {};
}

// ================================================================ products and stock

GameClass::Product GameClass::getHandleToProduct(const std::string& productId) const {
    // Returns a fresh copy holding only the fields the warehouse needs; the rest, such as the
    // research costs, keep their defaults. Changing the result does not change the catalogue, and
    // an unknown id gives a product with an empty productId.
    Product out;
    for (const Product& p : products) {
        if (p.productId != productId) continue;
        out.productName = p.productName;
        out.productId = p.productId;
        out.productImage = p.productImage;
        out.researchCenter = p.researchCenter;
        out.pSellingCost = p.pSellingCost;
        out.pGain = p.pGain;
        break;
    }
    return out;
}

// Gives a position, not a pointer, and -1 for a product not in the list. The position is valid
// until the list is changed.
int GameClass::productDoesExist(const std::string& productId, const std::vector<WarehouseProduct>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].productId == productId) return static_cast<int>(i);
    return -1;
}

void GameClass::addToWarehouse(const std::string& productId, int count, bool save) {
    // No units are no stock: a batch of nobody's work must not leave a box of 0 to sell.
    if (count <= 0) return;
    Product product = getHandleToProduct(productId);
    // Keep the id even for a product the catalogue lacks, so its stock stays one entry.
    product.productId = productId;
    int index = productDoesExist(productId, warehouse);
    if (index < 0) {
        WarehouseProduct w;
        // Copies the product part of the entry in one step and leaves the count, which belongs to
        // the derived type, to the next line.
        static_cast<Product&>(w) = product;
        w.count = count;
        warehouse.push_back(w);
        index = static_cast<int>(warehouse.size()) - 1;
    } else {
        warehouse[static_cast<size_t>(index)].count += count;
    }
    // Loading passes false here, since the stock comes from the very table that would be written.
    if (!save) return;
    // The row is replaced as a whole, so it gets the entry's total and not the units just added: 4
    // in stock plus 3 new ones writes 7. Numbers go into the text of the statement, while the
    // strings are bound as parameters.
    const WarehouseProduct& w = warehouse[static_cast<size_t>(index)];
    const std::string& id = productId;
    if (SQLHelper* db = sql())
        db->runQuery("SavingWarehouse",
                     "INSERT OR REPLACE INTO Warehouse "
                     "(ProductId,ProductName,ProductCount,ImageName,AssociatedRnD,SellingCost,Profit) VALUES (CASE "
                     "WHEN(SELECT ProductId FROM Warehouse WHERE ProductId=?1)==NULL THEN ?1 ELSE ?1 END, ?2, " +
                         std::to_string(w.count) + ", ?3, ?4, " + std::to_string(w.pSellingCost) + ", " +
                         std::to_string(w.pGain) + ")",
                     {id, w.productName, w.productImage, w.researchCenter});
}

// ================================================================ warehouse sales

int GameClass::sellWarehouseProduct(const std::string& productId) {
    // Sells the whole stock of a product and returns the coins paid, 0 when there is none. The
    // quest event carries the number of units; the payment goes through addToPlayerCoins, so coin
    // quests count it too.
    const int index = productDoesExist(productId, warehouse);
    if (index < 0) return 0;
    const WarehouseProduct& w = warehouse[static_cast<size_t>(index)];
    const int count = std::max(0, w.count);
    // Held in a wider type: a large stock of a dear product must not wrap to a negative price.
    const long long value = static_cast<long long>(count) * std::max(0, w.pSellingCost);
    // The payment is limited to the room left in the purse: with 2147483000 coins, at most 647
    // more are paid, so the sum in addToPlayerCoins cannot overflow.
    const int coins = static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max() - playerCoins));
    if (QuestManager* qm = quests()) qm->updateQuestData(QUEST_SELLING, count, productId);
    if (coins > 0) addToPlayerCoins(coins);
    if (SQLHelper* db = sql()) db->runQuery("SellingWHProduct", "DELETE FROM Warehouse WHERE ProductId = ?", {productId});
    // Removed last: w refers to this entry, and a caller may have passed the entry's own
    // productId, which the statements above still use.
    warehouse.erase(warehouse.begin() + index);
    return coins;
}

// ---------------------------------------------------------------- factory production

bool GameClass::hasEnoughProductionMaterial(const std::string& factoryType, int count) {
    // A factory without an entry has a stock of 0. A negative count is refused, since
    // useProductionMaterial would otherwise add material by subtracting it. As with coins, a
    // refusal has already shown its message.
    auto it = productionMaterial.find(factoryType);
    const int stock = it == productionMaterial.end() ? 0 : it->second;
    if (count >= 0 && stock >= count) return true;
    showPopUp(FEEDBACK_MESSAGE, "Buy material to produce");
    return false;
}

bool GameClass::useProductionMaterial(const std::string& factoryType, int count) {
    // After this check the subtraction cannot go below zero. The reference changes the map's own
    // entry, and the row is then given the new stock, not the difference.
    if (!hasEnoughProductionMaterial(factoryType, count)) return false;
    int& stock = productionMaterial[factoryType];
    stock -= count;
    if (SQLHelper* db = sql())
        db->runQuery("reduceProdmat",
                     "UPDATE ProductionMaterial SET ProductionMaterialCount = " + std::to_string(stock) +
                         " WHERE FactoryId = ?",
                     {factoryType});
    return true;
}

void GameClass::addToInventory(const std::string& itemId, int n) {
    // Only gains are added here, so zero and negative amounts are ignored; takeResearchItems does
    // the removing.
    if (itemId.empty() || n <= 0) return;
    inventory[itemId] += n;
    // An item missing from the catalogue is still counted and saved, with its id and no name.
    ItemStruct item;
    item.itemId = itemId;
    for (const ItemStruct& i : items)
        if (i.itemId == itemId) item = i;
    SQLHelper* db = sql();
    if (!db || gameLoading) return;
    // An item first dropped has no row yet: the update alone would lose it.
    db->runQuery("insertInventory", "INSERT OR IGNORE INTO Inventory (ItemId, ItemName, ItemCount) VALUES (?, ?, 0)",
                 {itemId, item.itemName});
    db->saveInventory(item);
}

bool GameClass::assignWorkers(int n) {
    // Moves n free workers to assigned and leaves the total alone: 4 assigned of 10 with n = 3
    // gives 7 assigned and 3 free. False means nothing changed, either because n is not positive
    // or because too few are free, and only the latter shows a message.
    if (n <= 0) return false;
    if (availableWorkers < n) {
        showPopUp(FEEDBACK_MESSAGE, "Not enough free workers");
        return false;
    }
    setAssignedWorkersCount(assignedWorkers + n, totalWorkers);
    if (!gameLoading)
        if (SQLHelper* db = sql()) db->savePlayerHud();
    return true;
}

void GameClass::setProductUpgradeData(const std::string& productId, const std::string& attribute, int level,
                                      bool upgrading, int remaining, int researchCenterUID, bool save) {
    // Looks up the research centre before changing anything: the uid must match and the building
    // must be of the research kind. Without one, neither the database nor the memory is touched.
    Building* centre = nullptr;
    for (Building* b : buildings)
        if (b->uid == researchCenterUID && Building::assetFolderForType(b->buildingType) == "rnd") {
            centre = b;
            break;
        }
    if (!centre) {
        eng::logWarning("Could not get handle to parent building. Save aborted!");
        return;
    }
    // With save off, used when research is resumed after loading, the stored start time stays as
    // it is.
    if (save)
        if (SQLHelper* db = sql()) db->updateProductStat(productId, attribute, level, upgrading, remaining, researchCenterUID,
                                                        static_cast<int>(currentWorld));
    for (ProductAttributeStat& s : attributeStats) {
        if (s.productId != productId || s.attribute != attribute) continue;
        s.inProgress = upgrading;
        // An overdue research arrives with no time left rather than a negative one.
        s.remaining = std::max(remaining, 0);
        // What the row now holds, so that the research can be taken up again from its stamp
        // (a return to this zone) as a restart does.
        if (save) {
            s.startTime = upgrading ? FacebookInterface::getTime() : "0";
            s.totalTime = upgrading ? s.remaining : 0;
        }
        s.researchCenterUID = researchCenterUID;
        s.world = static_cast<int>(currentWorld);
        if (upgrading) {
            log("attribute research of %s %s started at %s", productId.c_str(), attribute.c_str(),
                s.startTime.c_str());
            // The lists keep the address of the entry in attributeStats, so entries must not be
            // moved or removed while these lists point at them. Both searches prevent the same
            // research from being listed twice when this is called again for it.
            if (std::find(attributesUnderResearch.begin(), attributesUnderResearch.end(), &s) ==
                attributesUnderResearch.end())
                attributesUnderResearch.push_back(&s);
            if (auto* rc = dynamic_cast<ResearchCenter*>(centre)) {
                if (std::find(rc->attributeResearches.begin(), rc->attributeResearches.end(), &s) ==
                    rc->attributeResearches.end())
                    rc->attributeResearches.push_back(&s);
                rc->startAttributeResearch();
            }
        }
        break;
    }
}

// ================================================================ research and training

bool GameClass::takeResearchItems(const std::vector<ResearchItemStruct>& items) {
    // The same item may be named twice: what it needs in all is what counts.
    std::map<std::string, int> needed;
    // Adds up what is needed per item: 2 and 3 of the same item make 5, so a stock of 4 is refused
    // although it would cover either one alone. Entries without a positive count are skipped.
    for (const ResearchItemStruct& i : items)
        if (i.count > 0) needed[i.itemId] += i.count;
    // All items are checked before the first one is taken, so a refusal leaves the inventory
    // untouched.
    for (const auto& [id, count] : needed) {
        auto it = inventory.find(id);
        if ((it == inventory.end() ? 0 : it->second) < count) {
            showPopUp(FEEDBACK_MESSAGE, "Not Enough Items for Research");
            return false;
        }
    }
    // The rows of all the items are updated in one transaction, so the stored inventory does not
    // end up with only part of the cost paid. The entries exist by now, because the check above
    // found a positive stock for each.
    SQLHelper::Transaction tx(sql());
    for (const auto& [id, count] : needed) {
        inventory[id] -= count;
        if (SQLHelper* db = sql())
            db->runQuery("updateInventory", "UPDATE Inventory SET ItemCount = " + std::to_string(inventory[id]) +
                                                " WHERE ItemId = ?",
                         {id});
    }
    return true;
}

// Writes the row only; the entry in attributeStats and the list of running research stay as they
// are, unlike in setProductUpgradeData. The research is stored as running, with a time of at least
// 0.
void GameClass::saveAttributeResearch(const std::string& productId, const std::string& attribute, int level,
                                      int remaining, int researchCenterUID) {
    if (SQLHelper* db = sql())
        db->updateProductStat(productId, attribute, level, true, std::max(remaining, 0), researchCenterUID,
                              static_cast<int>(currentWorld));
}

// Null for an unknown id. The result points into the list itself, so it must not be kept when the
// catalogue may change.
const GameClass::CertificateStruct* GameClass::findCertificate(const std::string& certId) const {
    for (const CertificateStruct& c : certificates)
        if (c.certId == certId) return &c;
    return nullptr;
}

bool GameClass::certificatePrerequisiteMet(const std::string& certId) const {
    // The line of a certificate is the research centre of the product that names it; an unknown
    // certificate gives an empty line.
    auto lineOf = [this](const std::string& cert) {
        for (const Product& p : products)
            if (p.rCert == cert) return p.researchCenter;
        return std::string();
    };
    // Goes by the catalogue order. With tea1, tea2 and nut1 in the list, tea2 needs tea1 unlocked,
    // while tea1 and nut1 need nothing because each starts its line. An id that is not found is
    // refused.
    for (size_t i = 0; i < certificates.size(); ++i) {
        if (certificates[i].certId != certId) continue;
        if (i == 0) return true;
        const CertificateStruct& before = certificates[i - 1];
        // The first product of a line has no certificate before it in that line.
        if (lineOf(before.certId) != lineOf(certId)) return true;
        return before.unlocked;
    }
    return false;
}

bool GameClass::buyCertificate(const std::string& certId) {
    CertificateStruct* cert = nullptr;
    for (CertificateStruct& c : certificates)
        if (c.certId == certId) cert = &c;
    // The checks run from silent to spoken: an unknown or already owned certificate just returns
    // false, while a missing prerequisite or too little bank money tells the player. None of them
    // changes anything, so money is taken only after all have passed.
    if (!cert || cert->unlocked) return false;
    if (!certificatePrerequisiteMet(certId)) {
        showNotice("aquire_pre_license");
        return false;
    }
    // The price is kept with the product and not with the certificate, so it is taken from the
    // first product that names this certificate.
    int price = 0;
    for (const Product& p : products)
        if (p.rCert == certId) {
            price = p.rCertCost;
            break;
        }
    if (!hasEnoughBankMoney(price)) return false;
    // The payment and the ownership are saved by different calls below; the transaction keeps them
    // together, so a certificate is not stored without its price being paid, or the reverse.
    SQLHelper::Transaction tx(sql());
    cert->unlocked = true;
    setPlayerBankMoney(playerBankMoney - price);
    Utility::saveGame();
    return true;
}

// ---------------------------------------------------------------- certificates won in the minigame

int GameClass::unlockCertificates(const std::vector<std::string>& certIds) {
    // Unlocks without price or prerequisite, as these were won. An unknown id, one already owned
    // or one named twice in the list adds nothing to the result, since the first match sets the
    // flag that the next one tests. The game is saved only if something changed.
    SQLHelper::Transaction tx(sql());
    int unlockedNow = 0;
    for (const std::string& id : certIds)
        for (CertificateStruct& c : certificates)
            if (c.certId == id && !c.unlocked) {
                c.unlocked = true;
                ++unlockedNow;
            }
    if (unlockedNow > 0) Utility::saveGame();
    return unlockedNow;
}

// ================================================================ modes

void GameClass::enableEditMode() {
    // An open ring of building actions is taken off the scene, and the pointer is cleared so that
    // nothing uses it after it is gone.
    if (openActionRing) {
        openActionRing->removeFromParent();
        openActionRing = nullptr;
    }
    editMode = true;
}

// The roads are written when the mode ends, so changes made during editing reach the table in one
// go.
void GameClass::disableEditMode() {
    editMode = false;
    if (SQLHelper* db = sql()) db->saveRoad();
}

void GameClass::enableMoveMode() { moveMode = true; }

// Refuses to leave the mode while a building is still being moved, so callers must look at the
// result: false means that moveMode is still on.
bool GameClass::disableMoveMode() {
    for (Building* b : buildings)
        if (b->state == MOVABLE) return false;
    moveMode = false;
    return true;
}

void GameClass::enableDemolishMode() { demolishMode = true; }

void GameClass::disableDemolishMode() {
    demolishMode = false;
    // From the last piece down to the second; the first piece of the list is never examined.
    for (size_t i = roads.size(); i-- > 1;) {
        if (i >= roads.size()) continue;  // a demolition shortened the list
        Road* r = roads[i];
        // True when the type's text begins with "0000": rfind with position 0 tests the start
        // only. The loop runs backwards because demolishMe can shorten the list, and going
        // forwards would skip the piece that slides into the freed place.
        if (r->getRoadType().rfind("0000", 0) == 0) r->demolishMe();
    }
}

void GameClass::enableFlipMode() { flipMode = true; }
void GameClass::disableFlipMode() { flipMode = false; }
void GameClass::enableRoadConstructMode() { roadConstructMode = true; }

void GameClass::disableRoadConstructMode() {
    if (World* w = worldLayer()) w->disableRoadConstructMode();
    roadConstructMode = false;
}

void GameClass::enableConstructionMode() {
    constructionMode = true;
    if (World* w = worldLayer()) w->showPlacementCancel(true);
}
// Also the last step of cancelFloatingPurchase, which for that reason copies the recorded price
// before calling this.
void GameClass::disableConstructionMode() {
    constructionMode = false;
    if (World* w = worldLayer()) w->showPlacementCancel(false);
    // Placed (or cancelled): nothing floats that a cancel could give back.
    forgetFloatingPurchase();
}

// ================================================================ popups

eng::Node* GameClass::popupFor(PopUpTypes t) const {
    // A popup can leave the scene by itself without clearing its slot, so a slot counts as open
    // only while its node has a parent. The returned pointer is not an owner and should be used at
    // once.
    auto it = popupSlots_.find(t);
    if (it == popupSlots_.end() || !it->second || !it->second->getParent()) return nullptr;
    return it->second.get();
}

bool GameClass::isPopupOpen(PopUpTypes t) const { return popupFor(t) != nullptr; }

// Asks popupFor for each slot instead of trusting the slot, so popups that have already left the
// scene are not listed.
std::vector<PopUpTypes> GameClass::openPopups() const {
    std::vector<PopUpTypes> out;
    for (auto& [t, n] : popupSlots_)
        if (popupFor(t)) out.push_back(t);
    return out;
}

// The common way onto the scene: it makes the node from its scene file or in code, adds it to the
// parent, records its slot and hands over the arguments. Each step can fail, and the method then
// returns with no popup shown and no slot recorded. Callers that fill the popup in afterwards
// should therefore fetch it with popupFor and expect null.
void GameClass::openPopupLayer(PopUpTypes t, const std::string& text, int value) {
    if (popupFor(t)) return;  // each kind is on screen at most once
    const PopupKind* kind = popupKind(t);
    MainClass* m = mainScene();
    if (!kind || !kind->maker.create || !m) return;
    const PopupMaker& maker = kind->maker;

    // A notice left from an earlier tap would fade over the popup: it goes now. One shown in
    // this same frame tells why the popup opens, and stays.
    if (m->feedback) m->feedback->dismissForPopup();

    eng::Ptr<eng::Node> node;
    if (kind->sceneFile) {
        // A fresh loader library per read: only this popup's class is known to it.
        eng::SceneReader reader;
        // The maker and the text are captured by reference, which holds because the reader is used
        // and destroyed within this block.
        reader.registerClass(kind->className, [&maker, &text] { return maker.create(text); });
        node = reader.readNodeGraphFromFile(Utility::ccbiPath + kind->sceneFile);
        if (!node) {
            // The reader has logged why.
            eng::logWarning("%s could not be read; the popup is not shown", kind->sceneFile);
            return;
        }
    } else {
        node = maker.create(text);
        if (!node) return;
    }
    eng::Node* parent = m;
    // This one belongs to the running minigame and not to the main scene, so without a minigame it
    // is not shown.
    if (t == MONEY_EARNED_POPUP) {
        parent = m->miniGame;
        if (!parent) return;
    }
    if (kind->z == kDefaultZ)
        parent->addChild(node);
    else
        parent->addChild(node, kind->z);
    // Recorded once the node has a parent, as popupFor requires, and before prepare runs, so code
    // reached from there already finds the popup. A closed popup left in the slot is released by
    // this assignment.
    popupSlots_[t] = node;
    if (maker.prepare) maker.prepare(node.get(), text, value);
}

// False for a kind without an entry in the table or without a way to make it. showPopUp asks this
// before closing the current popup for a level-up, so that the player is not left with neither.
bool GameClass::canShowPopup(PopUpTypes t) {
    const PopupKind* kind = popupKind(t);
    return kind && kind->maker.create;
}

void GameClass::showPopUp(PopUpTypes t) {
    // The level-up popup takes the place of whatever is open, once it exists to take it.
    if (t == LEVELUP_POPUP && canShowPopup(t)) hidePopUp();
    // Recorded before it is known whether the popup opens. hidePopUp goes by this value, and for a
    // kind that was not opened it finds no slot and does nothing.
    currentPopup = t;
    switch (t) {
        case FEEDBACK_MESSAGE:
        case COMMODITY_UNLOCK_POPUP:
        case DEMOLISH_POPUP:
        case MONEY_EARNED_POPUP:
        case MAINTENANCE_POPUP:
            return;  // these need their arguments
        default:
            break;
    }
    if (!popupKind(t)) return;
    if (t == UPGRADE_POPUP) Utility::debugLog("GameClass", "opening the upgrade popup");
    openPopupLayer(t, "", 0);
}

void GameClass::showPopUp(PopUpTypes t, const std::string& text) {
    // Handles the kinds whose only argument is a text. Any other kind is recorded as current but
    // not opened, so it needs one of the other two forms.
    currentPopup = t;
    switch (t) {
        case FEEDBACK_MESSAGE:
            // A notice is drawn by the feedback layer and has no slot, so hidePopUp has nothing to
            // close for it.
            currentPopup = NO_POPUP;
            if (MainClass* m = mainScene())
                if (m->feedback) m->feedback->showFeedback(text);
            return;
        case COMMODITY_UNLOCK_POPUP:
        case DEMOLISH_POPUP:
        case MONEY_EARNED_POPUP:
            openPopupLayer(t, text, 0);
            return;
        default:
            return;
    }
}

void GameClass::showPopUp(PopUpTypes t, const std::string& text, int value) {
    // The building's popups: `text` is its type and `value` its uid.
    if (t == FEEDBACK_MESSAGE) {
        showPopUp(t, text);
        return;
    }
    currentPopup = t;
    openPopupLayer(t, text, value);
}

void GameClass::hidePopUp() {
    // Closes the kind opened most recently, not all that are open. The kind is copied first
    // because removing a node may run code that shows another popup and changes currentPopup.
    PopUpTypes t = currentPopup;
    auto close = [this](PopUpTypes kind) {
        auto it = popupSlots_.find(kind);
        if (it == popupSlots_.end()) return;
        eng::Ptr<eng::Node> node = it->second;  // alive until it has left the scene
        popupSlots_.erase(it);
        if (!node) return;
        // It may be closed from inside its own button's handler (a level-up from the XP it
        // gave): it stays alive until the frame is over.
        eng::releaseAfterFrame(node.get());
        node->removeFromParent();
    };
    close(t);
    // The commodity popup takes the warehouse popup with it; if that one is not open, close finds
    // no slot and returns.
    if (t == COMMODITY_UNLOCK_POPUP) close(WAREHOUSE_POPUP);
}

// ================================================================ cancelling a floating purchase

void GameClass::recordFloatingPurchase(int uid, int coins, int bmCash, int conmat) {
    // Keeps what was actually paid for a building that is not placed yet, so that cancelling can
    // give back exactly that. The world is stored with the uid because uids repeat between zones,
    // and negative amounts are raised to 0.
    floatingPurchase = {true, uid, static_cast<int>(currentWorld), std::max(0, coins), std::max(0, bmCash),
                        std::max(0, conmat)};
    const FloatingPurchase& p = floatingPurchase;
    // The stored text is uid, world, coins, bank money and material, for example "104,1,500,0,20".
    // parseFloatingPurchase reads it back by position after a restart, so both must change
    // together.
    const std::string value = std::to_string(p.uid) + "," + std::to_string(p.world) + "," + std::to_string(p.coins) +
                              "," + std::to_string(p.bmCash) + "," + std::to_string(p.conmat);
    if (SQLHelper* db = sql())
        db->runQuery("floatingPurchase", "INSERT OR REPLACE INTO FreeCash (FreeCashId, Value) VALUES (?, ?)",
                     {kFloatingPurchaseId, value});
}

void GameClass::forgetFloatingPurchase() {
    // Clears the memory and the row, so a later start does not find a price for a building that
    // has already been placed or refunded.
    floatingPurchase = {};
    if (SQLHelper* db = sql())
        db->runQuery("floatingPurchase", "DELETE FROM FreeCash WHERE FreeCashId = ?", {kFloatingPurchaseId});
}

void GameClass::parseFloatingPurchase(const std::string& value) {
    // Reset first, so that each early return below leaves no purchase known and cancelling falls
    // back on the catalogue price.
    floatingPurchase = {};
    std::vector<long long> n;
    size_t start = 0;
    // Reads up to six parts although five are expected: the sixth exists only to make a text that
    // is too long fail the count below. A trailing comma yields an empty part, which is refused as
    // well.
    while (start <= value.size() && n.size() < 6) {
        const size_t comma = std::min(value.find(',', start), value.size());
        const std::string part = value.substr(start, comma - start);
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(part.c_str(), &end, 10);
        // Each part must be a whole number from 0 to the largest int, so the casts at the end lose
        // nothing.
        if (part.empty() || errno != 0 || *end != '\0' || v < 0 || v > std::numeric_limits<int>::max()) {
            eng::logWarning("floating purchase '%s' not read", value.c_str());
            return;
        }
        n.push_back(v);
        start = comma + 1;
    }
    if (n.size() != 5) {
        eng::logWarning("floating purchase '%s' not read", value.c_str());
        return;
    }
    floatingPurchase = {true,
                        static_cast<int>(n[0]),
                        static_cast<int>(n[1]),
                        static_cast<int>(n[2]),
                        static_cast<int>(n[3]),
                        static_cast<int>(n[4])};
}

namespace {
// Searches the five lists of buildings and returns null if none has the type. Production materials
// are left out, since they are not buildings. The lists hold the current zone's records only, and
// the result is valid until they are next cleared.
const GameClass::ShopBuildingData* shopRecordOf(const GameClass& g, const std::string& type) {
    auto find = [&type](const auto& list) -> const GameClass::ShopBuildingData* {
        for (const auto* r : list)
            if (r->type == type) return r;
        return nullptr;
    };
    if (auto* r = find(g.shopResidences)) return r;
    if (auto* r = find(g.shopFactories)) return r;
    if (auto* r = find(g.shopResearchCenters)) return r;
    if (auto* r = find(g.shopTrainingCenters)) return r;
    return find(g.shopRecreationStructures);
}
// Stops at the largest int instead of wrapping to a negative balance. The limit is reduced by
// `more` before comparing, so the test itself cannot overflow as long as `more` is not negative;
// the callers add positive amounts only.
int addedWithoutOverflow(int have, int more) {
    return have > std::numeric_limits<int>::max() - more ? std::numeric_limits<int>::max() : have + more;
}
}  // namespace

// Takes back the building being placed: refunds its price, deletes its row, removes it from the
// scene and leaves construction mode. False means that no building was floating and nothing
// changed.
bool GameClass::cancelFloatingPurchase() {
    Building* floating = nullptr;
    for (Building* b : buildings)
        if (b->state == FLOATING) floating = b;
    if (!floating) return false;
    // Holds the building until the end of the function; leaving the list and the scene could
    // otherwise release it while its uid and callbacks are still needed.
    eng::Ptr<Building> keep(floating);
    SQLHelper* db = sql();
    SQLHelper::Transaction tx(db);

    // A copy, because disableConstructionMode below clears the member. The record is used only if
    // it names this building in this world; otherwise the catalogue's coin cost and material are
    // refunded and no bank money, as nothing shows that any was spent.
    FloatingPurchase paid = floatingPurchase;
    if (!paid.known || paid.uid != floating->uid || paid.world != static_cast<int>(currentWorld)) {
        paid = {};
        if (const ShopBuildingData* r = shopRecordOf(*this, floating->buildingType)) {
            paid.coins = r->cost;
            paid.conmat = r->requiredConmat;
        }
    }
    // A refund is not coins earned: coin quests do not hear of it.
    if (paid.coins > 0) {
        playerCoins = addedWithoutOverflow(playerCoins, paid.coins);
        if (Hud* h = hud()) h->setPlayerCoins(playerCoins);
    }
    if (paid.bmCash > 0) playerBankMoney = addedWithoutOverflow(playerBankMoney, paid.bmCash);
    if (Hud* h = hud()) h->setPlayerBMMoney(playerBankMoney);
    if (paid.conmat > 0) playerConmat = addedWithoutOverflow(playerConmat, paid.conmat);
    if (Hud* h = hud()) h->setPlayerConmat(playerConmat);
    // The balances were changed directly, without the setters that save, so they are written here.
    // The row is deleted by uid and world together, because the same uid may belong to a building
    // in the other zone.
    if (db) {
        db->savePlayerHud();
        db->runQuery("cancelFloatingBuilding",
                     "DELETE FROM Buildings WHERE UID = " + std::to_string(floating->uid) +
                         " AND World = " + std::to_string(static_cast<int>(currentWorld)));
    }

    // It was found in this list above, so the search cannot come back empty. Its callbacks are
    // stopped before it leaves the scene, so none fires for a building that no longer exists in
    // the game.
    buildings.erase(std::find(buildings.begin(), buildings.end(), floating));
    floating->unscheduleAllCallbacks();
    floating->removeFromParent();
    // Also deletes the stored purchase record, still inside the transaction opened above. The
    // refund, the deleted building and the forgotten price are stored together, so a restart
    // cannot refund the same building again.
    disableConstructionMode();
    if (Hud* h = hud()) h->changeHud(Hud::MODE_NORMAL);
    if (World* w = worldLayer()) w->showGrid(false);
    return true;
}
