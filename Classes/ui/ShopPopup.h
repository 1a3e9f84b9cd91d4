#pragma once
// The market: six tabs of buildings and production material, two boxes at a time in a strip
// that pages by swipe or arrows, bought with coins or BM cash (and construction material
// for buildings). A bought building closes the shop and floats over the map centre.
#include <string>
#include <vector>

#include <unordered_map>

#include "ui/BoxStrip.h"
#include "ui/ModalPopup.h"

class ShopPopup : public ModalPopup, public XTLayer::SwipeOwner {
public:
    enum TabKinds { TAB_HOUSES = 0, TAB_FACTORIES = 1, TAB_RESEARCH = 2, TAB_TRAINING = 3, TAB_MATERIAL = 4,
                    TAB_RECREATION = 5 };
    enum Tags { TAG_PREVIOUS = 10, TAG_NEXT = 20, TAG_CLOSE = 100 };
    // Where a box is made: at rest, entering from the left, entering from the right.
    enum Places { PLACE_REST = 0, PLACE_PREVIOUS = 1, PLACE_NEXT = 2 };

    static eng::Ptr<ShopPopup> create();
    ShopPopup();


    void getHouses();
    void getFactories();
    void getResearchCenters();
    void getTrainingCenters();
    void getProductionMaterials();
    void getRecreationalStructures();
    // Opens on the production-material list (the HUD's and the production popup's material buttons).
    void showProductionMaterials();

    void onButtonPressed(eng::ControlButton* sender) override;
    void mainBoxPressed(eng::ControlButton* box);
    void buy(eng::ControlButton* sender);
    void swipeLeft();
    void swipeRight();
    void swipeCallBack(int code) override;
    void removeShopPopup();

    // One box of the strip: the box button (tagged with its catalogue index) and its two buy buttons.
    struct Box {
        eng::ControlButton* box = nullptr;
        eng::ControlButton* coinButton = nullptr;
        eng::ControlButton* bmButton = nullptr;
    };
    const std::vector<Box>& getBoxes() const { return boxes; }
    BoxStrip* getStrip() const { return strip; }

    // The shop's refusals and news are shown on the card they speak of, not across both, and
    // go with the card (a tab switch, a page move past it).
    std::string messageText() const;
    // The box the message is on, or null when none shows.
    eng::ControlButton* messageBox() const;
    static constexpr float kMessageShowSeconds = 2.5f;

    static const char* screenViewName(int tab);
    static constexpr float kBoxY = 270;

    int tabKind = TAB_HOUSES;
    int pageIndex = 0;
    int itemCount = 0;
    int swipeState = 0;

    eng::Label* titalText = nullptr;
    eng::Label* houseText = nullptr;
    eng::Label* factoryText = nullptr;
    eng::Label* researchText = nullptr;
    eng::Label* trainingText = nullptr;
    eng::Label* materialText = nullptr;
    eng::Label* decorationText = nullptr;
    eng::ControlButton* houseButton = nullptr;
    eng::ControlButton* factoryButton = nullptr;
    eng::ControlButton* researchButton = nullptr;
    eng::ControlButton* trainingButton = nullptr;
    eng::ControlButton* materialButton = nullptr;
    eng::ControlButton* decorationlButton = nullptr;
    eng::ControlButton* close_button = nullptr;
    eng::ControlButton* rightAarrowButton = nullptr;
    eng::ControlButton* leftAarrowButton = nullptr;
    eng::Layer* dummyLayer = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    // What a box shows and whether its buy buttons start enabled.
    struct BoxContent {
        std::string name, nameFont, picture, countIcon;
        eng::Vec2 countIconAt;
        bool showCount = false;
        int count = 0;
        int coinPrice = 0, bmPrice = 0;
        bool coinEnabled = false, bmEnabled = false;
        bool fitPicture = true;
        // false for art drawn at the box's size: fitted down, never up.
        bool enlargePicture = true;
    };
    void openTab(int kind, int count, eng::ControlButton* tabButton);
    BoxContent contentFor(int index) const;
    // `made` holds the new box until the strip takes it.
    Box createBox(int index, int place, eng::Ptr<eng::Node>& made);
    void clearStrip();
    // The shop's view of the strip: its boxes left to right, the page and the move.
    void syncWithStrip();
    void rewriteTags();
    void tagBox(Box& b, int coinTag, int bmTag);
    void buyBuilding(int item, bool withCoins);
    void buyMaterial(int item, bool withCoins);
    std::string lockNotice(int index) const;
    // Why a card with one price greyed is not bought that way, or "" when that is not the case.
    std::string priceNotice(const Box& box, int index) const;
    const Box* boxAt(int item) const;
    void say(const Box* box, const std::string& text);
    void clearMessage();
    eng::ControlButton* tabButtonFor(int tag) const;
    eng::ControlButton* tabButtonForKind(int kind) const;

    BoxStrip* strip = nullptr;
    std::vector<Box> boxes;
    std::unordered_map<eng::Node*, Box> boxParts;
    // The message, its plate and its box; only trusted while the plate is still a child of a box
    // in `boxes`.
    eng::Label* message_ = nullptr;
    eng::Node* messagePlate_ = nullptr;
    eng::ControlButton* messageBox_ = nullptr;
};
