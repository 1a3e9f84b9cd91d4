#pragma once
// The research screen of one research centre: its products two at a time in a paging strip,
// each with its certificate to buy, its research to start for coins or BM cash, or, once
// researched, its four attributes to raise level by level with research items.
#include <map>
#include <string>
#include <vector>

#include "state/GameClass.h"
#include "ui/ModalPopup.h"
#include "ui/XTLayer.h"

class BoxStrip;
class ResearchCenter;

class ResearchPopup : public ModalPopup, public XTLayer::SwipeOwner {
public:
    enum Tags { TAG_PREVIOUS = 10, TAG_NEXT = 20, TAG_CLOSE = 100 };
    // Children of a product box (the BM button's tag is the product's position + 10).
    enum BoxTags {
        BOX_COIN = 1,
        BOX_CORRECT = 2,
        BOX_MESSAGE = 3,
        BOX_COUNTDOWN = 4,
        BOX_COIN_PRICE = 5,
        BOX_BM_PRICE = 6,
        BOX_PICTURE = 22,
        BOX_NAME = 23,
        BOX_MINIGAME = 50,
        BOX_DESCRIPTION = 666,
    };
    static constexpr int kMaxLevel = 10;
    static constexpr float kBoxY = 320;

    static eng::Ptr<ResearchPopup> create();
    ResearchPopup();

    void getResearchInfo(const std::string& type, int uid);
    // Shows the page holding product `index` (the last product shares the page before it).
    void getProducts(int index);
    eng::Ptr<eng::ControlButton> createProductBox(int position, int slot, int place);
    void showResearchItems(eng::ControlButton* box, int position);
    // Whether the inventory holds every item the next level of the row's attribute needs.
    bool canUpgrade(int tag);
    // The items the next level of the row's attribute needs: its first row's counts x (L + 1).
    std::vector<GameClass::ResearchItemStruct> itemsNeeded(int tag) const;
    // The current level of attribute `attribute` (0..3) of the product at `position`.
    int currentLevel(int position, int attribute) const;
    void showItemsNeededForResearch(eng::ControlButton* button);
    // Box buttons: the certificate, or the product research.
    void startResearch(eng::ControlButton* button);
    // An attribute research, once the items menu has taken its items; then the popup closes.
    void startResearch(int tag);
    void startMiniGameFromHere();
    void swipeLeft();
    void swipeRight();
    void swipeCallBack(int code) override;
    void onButtonPressed(eng::ControlButton* sender) override;
    void closePopUp();
    // The items menu closed on a tap outside: the row is pressable again.
    void itemsMenuClosed(int tag);
    void itemsMenuGone();
    // The attribute research of the row, without closing (the items are paid).
    void beginAttributeResearch(int tag);
    // Saves the row's attribute research as running, in the action that paid its items.
    void saveAttributeResearch(int tag);
    std::vector<GameClass::ProductLevelData> getResearchData() const { return levelData; }
    void setResearchData(const std::vector<GameClass::ProductLevelData>& data) { levelData = data; }
    void update(float dt) override;

    // Row tags: 100 + 10 x product position + attribute.
    static int rowTag(int position, int attribute) { return 100 + 10 * position + attribute; }
    static int positionOfTag(int tag) { return (tag - 100) / 10; }
    // What the row's next level is: its product, attribute, current level and research time.
    // false when the row has no level to research.
    bool attributeResearchOf(int tag, std::string& productId, std::string& attribute, int& level, int& time) const;
    static int attributeOfTag(int tag) { return (tag - 100) % 10; }
    static const char* attributeName(int attribute);

    std::string centerType;
    int centerUid = 0;
    ResearchCenter* center = nullptr;
    // The centre's products, in catalogue order, with their in-research flags.
    std::vector<GameClass::Product> products;
    std::vector<GameClass::ProductLevelData> levelData;
    std::map<int, std::vector<int>> _currentAttLvlMap;
    int pageIndex = 0;
    int itemCount = 5;
    int swipeState = 0;
    bool menuOpen = false;
    std::vector<GameClass::ProductAttributeStat*> attributeRows;
    BoxStrip* strip = nullptr;

    eng::Label* titalText = nullptr;
    eng::Node* mainLayer = nullptr;
    eng::Node* dummyLayer = nullptr;
    eng::Node* workerLayer = nullptr;
    eng::Node* rawMaterialLayer = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    // The box of a product position on screen, or null.
    eng::ControlButton* boxAt(int position) const;
    const GameClass::ProductLevelData* levelDataOf(int position) const;
    void syncWithStrip();
    void nameBoxButtons(eng::ControlButton* box, int position);
};
