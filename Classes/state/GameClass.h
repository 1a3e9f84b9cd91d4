#pragma once
// The game-state object: the player's counters, the content catalogue, stock, the zone's
// bookkeeping, the interaction modes and the popup dispatcher.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/Ref.h"
#include "state/OccupiedTiles.h"

class Building;
class Road;

enum WorldType { EAST_ZONE = 0, WEST_ZONE = 1 };

enum PopUpTypes {
    INFO_POPUP = 0,
    SHOP_POPUP = 1,
    BANK_POPUP = 2,
    QUEST_POPUP = 3,
    QUEST_INFO_POPUP = 4,
    LEVELUP_POPUP = 5,
    FEEDBACK_MESSAGE = 6,
    ASSIGN_WORKERS_POPUP = 8,
    TRAIN_WORKERS_POPUP = 9,
    PRODUCTION_POPUP = 11,
    RESEARCH_POPUP = 12,
    UPGRADE_POPUP = 14,
    MAINTENANCE_POPUP = 16,
    POWERUP_POPUP = 17,
    CERT_UNLOCK_POPUP = 19,
    WAREHOUSE_POPUP = 21,
    COMMODITY_UNLOCK_POPUP = 22,
    DEMOLISH_POPUP = 23,
    MONEY_EARNED_POPUP = 24,
    NO_POPUP = 25,
    QUIT_POPUP = 26,
    MESSAGE_POPUP = 27,
};

class GameClass : public eng::Ref {
public:
    // ---- records ----
    struct LevelDataStruct {
        int level = 0;
        int xp = 0;
        std::string unlockedFactory;
        std::vector<std::string> unlockedHouses;
        std::vector<std::string> unlockedRecreation;
    };

    // Fields every shop building entry shares, in this order.
    struct ShopBuildingData {
        std::string displayName;
        std::string type;
        int capacity = 0;
        int xpGain = 0;
        bool unlocked = false;
        int rowOccupancy = 0, colOccupancy = 0;
        int resalePercent = 0;
        int maintenanceCost = 0, maintenanceTime = 0;
        int cost = 0, bmCost = 0, requiredConmat = 0;
        int constructionTime = 0;
        int speedUpCost = 0;
        std::vector<std::string> availableInWorlds;
    };
    struct ShopResidence : ShopBuildingData {
        int houseCapacity = 0;
    };
    struct ShopResearchCenter : ShopBuildingData {};
    struct ShopRecreationStructure : ShopBuildingData {};
    struct ShopTrainingCenter : ShopBuildingData {
        int timeToTrain = 0;
        int trainingSpeedUpCost = 0;
    };
    struct ShopFactory : ShopBuildingData {
        int workerCapacity = 0;
        int workersIncrement = 0;
        int upgradePercent = 0;
        int upgradeTime = 0;
        int upgradeCost = 0;
    };
    struct ShopProductionMaterial {
        std::string imageName;
        std::string displayName;
        int price = 0;
        int bmCost = 0;
        std::string associatedFactoryType;
        std::string materialId;
        bool unlocked = false;
        std::vector<std::string> availableInWorlds;
    };

    struct Product {
        std::string productName, productId, productImage, researchCenter;
        int pCost = 0, pSpeedupCost = 0, pBmCost = 0, pSellingCost = 0;
        float pTime = 0;
        int pTimeReduction = 0, pGain = 0, pXpGain = 0, pMatCountRequired = 0, rCost = 0, rBmCost = 0, rCertCost = 0;
        int spare = 0;
        int rSpeedupCost = 0, rTime = 0, rXpGain = 0;
        std::string rCert;
        bool researched = false;
        bool underResearch = false;
    };
    using ProductStruct = Product;

    struct CertificateStruct {
        std::string certId;
        std::string certName;  // not filled by the catalogue
        bool researchDone = false;
        bool unlocked = false;
        int minigameScore = 0;
        std::string milestonePicture;
    };

    struct ItemStruct {
        std::string itemName, itemId, associatedFactory;
    };

    struct CommodityStruct {
        std::string name, factoryType, imageName;
        int minPrice = 0, maxPrice = 0;
        float priceIncRate = 0;
        int percent = 0;
        bool unlocked = false;
    };

    struct inAppButtons {
        std::string amountText;
        std::string defaultPrice;
    };

    struct ResearchItemStruct {
        std::string itemId;
        int count = 0;
    };
    struct ProductAttributeData {
        int level = 0;
        std::string attributeName;
        int time = 0;
        std::vector<ResearchItemStruct> requiredItems;
    };
    struct ProductLevelData {
        std::string productId;
        // One list per attribute, in the order the attributes first appeared in the group.
        std::vector<std::vector<ProductAttributeData>> attributeLevels;
    };
    struct ProductAttributeStat {
        std::string productId;
        std::string attribute;
        int level = 0;
        int remaining = 0;
        bool inProgress = false;
        std::string startTime = "0";
        // Seconds the research was given at startTime (the TotalTime column).
        int totalTime = 0;
        int researchCenterUID = 0;
        int world = 0;  // the research centre's zone
    };
    struct WarehouseProduct : Product {
        int count = 0;
    };

    GameClass();
    ~GameClass() override;

    // ---- loading ----
    void parseGameData();
    void initialUpgradeTo(int level);
    void upgradeGameLevel(int level);
    // Deletes the six shop-catalogue lists (zone switch).
    void clearShopData();
    // Rebuilds the gifts popup when it is open.
    void refreshMessagePopup();
    // A request received from the social network; dropped when the gifts popup is closed.
    void addReceivedRequest(const std::string& requestId, const std::string& itemId, int count,
                            const std::string& senderId, const std::string& message, int kind);

    // ---- gifts (friends' requests come from outside: everything in them is checked) ----
    // Largest count a gift or an ask may name; more is not a friend's gift.
    static constexpr int kMaxGiftCount = 100;
    // Whether a request may name this item and count: "conmat" or an item of the catalogue,
    // and 1..kMaxGiftCount. Logs why when not.
    bool isAcceptableGift(const std::string& itemId, int count) const;
    // Credits an accepted gift: construction material, or the item's inventory row written at
    // once. false (nothing credited) when the item or count is refused.
    bool acceptGift(const std::string& itemId, int count);

    // Row handlers: (column count, values, column names) as SQLite passes them.
    void parseLevelUpTable(int argc, char** argv, char** colName);
    void parseXpGainsTable(int argc, char** argv, char** colName);
    void parseGameValuesTable(int argc, char** argv, char** colName);
    void parseInAppTable(int argc, char** argv, char** colName);
    void parseUnlockTable(int argc, char** argv, char** colName);
    void parseRawMaterialTable(int argc, char** argv, char** colName);
    void parseInventoryTable(int argc, char** argv, char** colName);
    void parseProductUpgradeTable(int argc, char** argv, char** colName);
    void parseProductTable(int argc, char** argv, char** colName);
    void parseItemsTable(int argc, char** argv, char** colName);
    void parseProductCurrentStatsTable(int argc, char** argv, char** colName);
    void parseShopFactoryTable(int argc, char** argv, char** colName);
    void parseShopHouseTable(int argc, char** argv, char** colName);
    void parseShopResearchCentersTable(int argc, char** argv, char** colName);
    void parseShopTrainingCentersTable(int argc, char** argv, char** colName);
    void parseShopRecreationalStructuresTable(int argc, char** argv, char** colName);
    void parseShopProductionMaterialTable(int argc, char** argv, char** colName);
    void parseUniqueCountersTable(int argc, char** argv, char** colName);
    void parsePlayerHUDTable(int argc, char** argv, char** colName);
    void parseProductionMaterialTable(int argc, char** argv, char** colName);
    void parseCertificatesTable(int argc, char** argv, char** colName);
    void parseFreeCashTable(int argc, char** argv, char** colName);
    void parseQuestTable(int argc, char** argv, char** colName);
    void parseTutorialTable(int argc, char** argv, char** colName);
    void parseGameTextTable(int argc, char** argv, char** colName);
    void parseWarehouseTable(int argc, char** argv, char** colName);

    // ---- counters ----
    int getPlayerCoins() const { return playerCoins; }
    int getPlayerBankMoney() const { return playerBankMoney; }
    int getPlayerConmat() const { return playerConmat; }
    int getPlayerXP() const { return playerXP; }
    int getPlayerLevel() const { return playerLevel; }
    int getTotalWorkers() const { return totalWorkers; }
    int getAssignedWorkers() const { return assignedWorkers; }
    int getAvailableWorkers() const { return availableWorkers; }
    void setPlayerCoins(int v);
    void addToPlayerCoins(int a);
    void reducePlayerCoins(int a);
    bool hasEnoughCoins(int a);
    void setPlayerBankMoney(int v);
    bool hasEnoughBankMoney(int a);
    void setPlayerConmat(int v);
    void addToPlayerConmat(int a);
    void reducePlayerConmat(int a);
    bool hasEnoughConmat(int a);
    void setPlayerLevel(int level);
    void setPlayerXP(int xp);
    void setAssignedWorkersCount(int assigned, int total);
    void setAvailableWorkersCount(int available);
    void addInAppToPlayerCoins();
    void addInAppToPlayerBankMoney();

    // ---- catalogue ----
    void getAvailCommoditiesInfo();
    std::vector<CommodityStruct> getUnlockedCommodities(const std::string& factoryType) const;

    // ---- products and stock ----
    Product getHandleToProduct(const std::string& productId) const;
    static int productDoesExist(const std::string& productId, const std::vector<WarehouseProduct>& list);
    void addToWarehouse(const std::string& productId, int count, bool save);
    void setProductUpgradeData(const std::string& productId, const std::string& attribute, int level, bool upgrading,
                               int remaining, int researchCenterUID, bool save);

    // ---- warehouse sales ----
    // Sells the whole stock of a product: the selling quests hear of it, its value is paid,
    // its row is deleted and its entry dropped. Returns the coins paid (0 when none is in stock).
    int sellWarehouseProduct(const std::string& productId);

    // ---- research and training ----
    // Takes every item's count from the inventory and writes the new counts, or takes nothing
    // and says "Not Enough Items for Research" when one is short.
    bool takeResearchItems(const std::vector<ResearchItemStruct>& items);
    // Writes the row of an attribute research its items have just paid for, before it starts on
    // screen: the payment and the research it bought are saved together.
    void saveAttributeResearch(const std::string& productId, const std::string& attribute, int level, int remaining,
                               int researchCenterUID);
    // Buys the certificate for its product's rCertCost in BM cash. Certificates of a line are
    // bought in catalogue order ("aquire_pre_license"). false (with its notice) when refused or
    // already unlocked.
    bool buyCertificate(const std::string& certId);
    // Whether the certificate before this one in its line is unlocked (always for a line's first).
    bool certificatePrerequisiteMet(const std::string& certId) const;
    const CertificateStruct* findCertificate(const std::string& certId) const;
    // ---- minigame ----
    // Marks the certificates a minigame play won as unlocked and writes them, in one
    // transaction, so a restart (or a kill right after) keeps them. Unknown ids and ones already
    // unlocked are skipped; returns how many it unlocked.
    int unlockCertificates(const std::vector<std::string>& certIds);
    // Product ids of the product research running now.
    std::vector<std::string> productsUnderResearch;
    // Position of the product whose research was started last; the next research screen opens there.
    int lastResearchIndex = 0;

    // ---- factory production: material, bonus items, workers ----
    // Whether `count` units of the factory type's production material are in stock; shows
    // "Buy material to produce" when not.
    bool hasEnoughProductionMaterial(const std::string& factoryType, int count);
    // Takes `count` units of the material and writes its row; refuses (with the same notice)
    // when fewer are in stock, so the stock never goes below zero.
    bool useProductionMaterial(const std::string& factoryType, int count);
    // Adds n of a research item to the inventory and writes its row.
    void addToInventory(const std::string& itemId, int n);
    // Moves n free workers to the assigned ones and writes the counters; refuses (with
    // "Not enough free workers") when fewer are free.
    bool assignWorkers(int n);

    // ---- free cash: the social offers of the bank and the free-cash panel ----
    enum FreeCashOffers { OFFER_FACEBOOK = 0, OFFER_TWITTER = 1, OFFER_GOOGLE = 2 };
    bool freeCashOfferTaken(FreeCashOffers offer) const;
    // The first time only: sets the offer's flag, adds its reward to BM cash and writes the
    // flag's FreeCash row with the balance, so that a restart neither pays it again nor loses
    // it. false, changing nothing, when it was taken already.
    bool takeFreeCashOffer(FreeCashOffers offer);

    // ---- a bought building still floating: cancelling it gives back what it cost ----
    struct FloatingPurchase {
        bool known = false;
        int uid = 0;
        int world = 0;
        int coins = 0, bmCash = 0, conmat = 0;
    };
    FloatingPurchase floatingPurchase;
    // The FreeCash row that keeps the record across a restart.
    static constexpr const char* kFloatingPurchaseId = "floatingPurchase";
    // What the new floating building `uid` was paid with, written at once beside its row.
    void recordFloatingPurchase(int uid, int coins, int bmCash, int conmat);
    // The record as the FreeCash row holds it ("uid,world,coins,bm cash,conmat"); a row that
    // does not read as one is no record.
    void parseFloatingPurchase(const std::string& value);
    // Drops the record and its row: the building was placed or taken back.
    void forgetFloatingPurchase();
    // Takes the floating building off the map and out of the save, gives back what it was paid
    // with (a save without the record: its coin price and material), and leaves placement, all
    // in one transaction. false when nothing floats.
    bool cancelFloatingPurchase();

    // ---- modes ----
    bool isEditModeEnabled() const { return editMode; }
    bool isMovableModeEnabled() const { return moveMode; }
    bool isDemolishModeEnabled() const { return demolishMode; }
    bool isFlipModeEnabled() const { return flipMode; }
    bool isRoadConstructModeEnabled() const { return roadConstructMode; }
    bool isConstructionModeEnabled() const { return constructionMode; }
    void enableEditMode();
    void disableEditMode();
    void enableMoveMode();
    // false while a lifted building still floats: move mode stays on.
    bool disableMoveMode();
    void enableDemolishMode();
    void disableDemolishMode();
    void enableFlipMode();
    void disableFlipMode();
    void enableRoadConstructMode();
    void disableRoadConstructMode();
    void enableConstructionMode();
    void disableConstructionMode();

    // ---- popups ----
    void showPopUp(PopUpTypes t);
    void showPopUp(PopUpTypes t, const std::string& text);
    void showPopUp(PopUpTypes t, const std::string& text, int value);
    void hidePopUp();
    // Whether the kind can be made yet (every kind of the table will be, as its screen arrives).
    static bool canShowPopup(PopUpTypes t);
    // The west-zone button (or its locked twin), unless a floating building is being placed.
    void showZoneButtons(bool westOpen);
    bool isPopupOpen(PopUpTypes t) const;
    std::vector<PopUpTypes> openPopups() const;
    // The layer of an open popup kind, or null.
    eng::Node* popupFor(PopUpTypes t) const;

    // ---- counters and levels ----
    int playerLevel = 1;
    int playerCoins = 0;
    int playerBankMoney = 0;
    int playerConmat = 0;
    int playerXP = 0;
    int totalWorkers = 0;
    int assignedWorkers = 0;
    int availableWorkers = 0;
    bool facebookLiked = false, twitterFollowing = false, googleShared = false;
    int facebookReward = 0, twitterReward = 0, googleReward = 0;
    int tutorialStep = 0;
    bool reachedMaxLevel = false;
    int zoneUnlockLevel = 13;
    std::vector<LevelDataStruct> levels;
    LevelDataStruct currentLevelData, nextLevelData;
    bool levelsInitialised = false;
    bool zoneSwitching = false;
    int minigamePlayXP = 0, constructionXP = 0, upgradeXP = 0, maintenanceXP = 0, certUnlockXP = 0;

    // ---- catalogue (shop lists hold the current zone only) ----
    std::vector<ShopResidence*> shopResidences;
    std::vector<ShopFactory*> shopFactories;
    std::vector<ShopResearchCenter*> shopResearchCenters;
    std::vector<ShopTrainingCenter*> shopTrainingCenters;
    std::vector<ShopRecreationStructure*> shopRecreationStructures;
    std::vector<ShopProductionMaterial*> shopProductionMaterials;
    std::vector<Product> products;
    std::vector<CertificateStruct> certificates;
    std::vector<ItemStruct> items;
    std::vector<CommodityStruct> commodities;
    std::vector<CommodityStruct> availableCommodities;
    std::map<std::string, int> factoryCounts;
    // A missing key reads as "" (operator[] adds it empty).
    std::map<std::string, std::string> gameText;
    std::vector<std::string> tutorialTexts;
    std::vector<inAppButtons*> coinPacks, bmPacks;
    int miniGamePlayTime = 0, commodityPopInterval = 0, powerUpPopInterval = 0, timeGain = 0, powerUpStayTime = 0;
    // The eleven factory lines the minigame counts, in this order.
    static const std::vector<std::string>& factoryTypes();

    // ---- products, stock and research ----
    std::vector<ProductLevelData> productLevelData;
    // A deque: attributesUnderResearch points into it.
    std::deque<ProductAttributeStat> attributeStats;
    std::vector<ProductAttributeStat> pendingAttributeResearch;
    std::vector<ProductAttributeStat*> attributesUnderResearch;
    std::vector<WarehouseProduct> warehouse;
    std::map<std::string, int> inventory;
    std::map<std::string, int> productionMaterial;

    // ---- modes and popups ----
    bool editMode = false, moveMode = false, demolishMode = false, flipMode = false, roadConstructMode = false,
         constructionMode = false;
    bool gameLoading = false;
    WorldType currentWorld = EAST_ZONE;
    PopUpTypes currentPopup = NO_POPUP;
    std::vector<std::string> storePriceTexts = std::vector<std::string>(8);

    // ---- zone bookkeeping ----
    std::vector<Building*> buildings;
    std::vector<Road*> roads;
    OccupiedTiles occupiedTiles;
    std::map<int, std::string> tileOwners;
    eng::Node* openActionRing = nullptr;

private:
    // False (with a log line) when a number of the record is out of range: the record is refused.
    bool fillShopBuilding(ShopBuildingData& r, int argc, char** argv, char** colName, const char* speedUpColumn,
                          const char* table);
    bool inCurrentZone(const std::vector<std::string>& worlds) const;
    // Clamps assigned workers to the total, with a log line naming where it happened.
    void clampWorkers(const char* where);
    void showNotice(const std::string& gameTextKey);
    void showPendingNotices();
    void openPopupLayer(PopUpTypes t, const std::string& text, int value);

    // The ProductUpgrade group being read: per-attribute working lists and the group so far.
    std::map<std::string, std::vector<ProductAttributeData>> upgradeWorking_;
    std::vector<std::vector<ProductAttributeData>> upgradeGroup_;
    std::string upgradeProductId_;

    // Open popups: a reference is held so a popup that removed itself is seen as closed
    // (no parent) rather than left dangling.
    std::map<PopUpTypes, eng::Ptr<eng::Node>> popupSlots_;
};
