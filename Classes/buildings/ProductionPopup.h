#pragma once
// Where a factory's production starts: its products two at a time in a paging strip, its
// workers and material, and a batch bought for coins (per assigned worker) or BM cash.
#include <string>
#include <vector>

#include "state/GameClass.h"
#include "ui/ModalPopup.h"
#include "ui/XTLayer.h"

class BoxStrip;
class Factory;

class ProductionPopup : public ModalPopup, public XTLayer::SwipeOwner {
public:
    enum Tags { TAG_BUY_MATERIAL = 5, TAG_MATERIAL_ICON = 6, TAG_PREVIOUS = 10, TAG_NEXT = 20, TAG_CLOSE = 100 };
    // A box's child that shows the batch time, then its countdown.
    static constexpr int kCountdownTag = 5;
    static constexpr float kFirstX = 430, kStep = 420, kBoxY = 300;
    static constexpr float kTimerInterval = 0.1f;

    struct Entry {
        GameClass::Product product;
        bool underProduction = false;
    };

    static eng::Ptr<ProductionPopup> create();
    ProductionPopup();

    void getFactoryInfo(const std::string& type, int uid);
    void initInitialValues(const std::string& type);
    // The factory's products, in catalogue order.
    void getProducts();
    eng::Ptr<eng::Node> createProductBox(int index, int slot);
    // A box's coin (bm = false) or BM-cash button.
    void startProduction(int index, bool bm);
    void speedupProduction();
    void updateInternalTimer(float dt);
    // The stock of a product's material and whether the product is researched.
    void getMaterialCountandRNDStat(const std::string& productId, int& count, bool& researched) const;
    bool checkIfUnderProduction(int index) const;
    void swipeLeft();
    void swipeRight();
    void swipeCallBack(int direction) override;
    void onButtonPressed(eng::ControlButton* sender) override;
    void closePopUp();

    std::string factoryType;
    int factoryUid = 0;
    std::vector<Entry> products;
    int timeReductionPerTen = 12;

    eng::Node* mainLayer = nullptr;
    eng::Label* titalText = nullptr;
    eng::Label* workerCountText = nullptr;
    eng::Label* workerLabel = nullptr;
    eng::Label* rawMaterialCountText = nullptr;
    eng::Label* rawMaterialLabel = nullptr;
    eng::Label* factoryInfoLabel = nullptr;
    eng::Node* workerLayer = nullptr;
    eng::Node* rawMaterialLayer = nullptr;
    eng::Node* dummyLayer = nullptr;
    BoxStrip* strip = nullptr;

    Factory* factory() const;
    // The first product shown, and whether a page move is under way.
    int firstVisible() const;
    bool isPaging() const;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;
};
