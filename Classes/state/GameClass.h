#pragma once
// The game-state object: the player's counters, the content catalogue, stock, the zone's
// bookkeeping, the interaction modes and the popup dispatcher.
#include <map>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/Ref.h"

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
    GameClass();
    ~GameClass() override;

    // --- loading ---
    void parseGameData();
    void initialUpgradeTo(int level);
    // Deletes the six shop-catalogue lists (zone switch).
    void clearShopData();
    // Rebuilds the gifts popup when it is open.
    void refreshMessagePopup();
    // A request received from the social network; dropped when the gifts popup is closed.
    void addReceivedRequest(const std::string& requestId, const std::string& itemId, int count,
                            const std::string& senderId, const std::string& message, int kind);

    // --- counters ---
    int getPlayerCoins() const { return playerCoins; }
    int getPlayerBankMoney() const { return playerBankMoney; }
    int getPlayerConmat() const { return playerConmat; }
    int getPlayerXP() const { return playerXP; }
    int getPlayerLevel() const { return playerLevel; }
    int getTotalWorkers() const { return totalWorkers; }
    int getAssignedWorkers() const { return assignedWorkers; }
    int getAvailableWorkers() const { return availableWorkers; }
    void setPlayerXP(int xp);
    void addInAppToPlayerCoins();
    void addInAppToPlayerBankMoney();

    // --- modes ---
    bool isEditModeEnabled() const { return editMode; }
    bool isMovableModeEnabled() const { return moveMode; }
    bool isDemolishModeEnabled() const { return demolishMode; }
    bool isFlipModeEnabled() const { return flipMode; }
    bool isRoadConstructModeEnabled() const { return roadConstructMode; }
    bool isConstructionModeEnabled() const { return constructionMode; }

    // --- popups ---
    void showPopUp(PopUpTypes t);
    void showPopUp(PopUpTypes t, const std::string& text);
    void showPopUp(PopUpTypes t, const std::string& text, int value);
    void hidePopUp();
    bool isPopupOpen(PopUpTypes t) const;
    std::vector<PopUpTypes> openPopups() const;

    struct ProductStruct {
        std::string productId;
        std::string researchCenter;
        bool researched = false;
    };
    std::vector<ProductStruct> products;

    bool editMode = false, moveMode = false, demolishMode = false, flipMode = false, roadConstructMode = false,
         constructionMode = false;

    int playerLevel = 1;
    int playerCoins = 0;
    int playerBankMoney = 0;
    int playerConmat = 0;
    int playerXP = 0;
    int totalWorkers = 0;
    int assignedWorkers = 0;
    int availableWorkers = 0;
    int tutorialStep = 0;
    int minigamePlayXP = 0;
    bool zoneSwitching = false;
    bool gameLoading = false;
    WorldType currentWorld = EAST_ZONE;
    PopUpTypes currentPopup = NO_POPUP;
    std::vector<std::string> storePriceTexts = std::vector<std::string>(8);

    // Zone bookkeeping.
    std::vector<Building*> buildings;
    std::vector<Road*> roads;
    std::vector<int> occupiedTiles;
    std::map<int, std::string> tileOwners;

private:
    std::map<PopUpTypes, eng::Node*> popupSlots_;
};
