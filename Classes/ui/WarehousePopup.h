#pragma once
// The warehouse: one box per product in stock (its picture, count, value and a sell button),
// four to a page in a strip that pages by swipe or arrows. A sale sells the whole stock of
// that product and rebuilds the boxes from the first page.
#include <string>
#include <vector>

#include "ui/BoxStrip.h"
#include "ui/ModalPopup.h"

class WarehousePopup : public ModalPopup, public XTLayer::SwipeOwner {
public:
    enum Tags { TAG_PREVIOUS = 10, TAG_NEXT = 20, TAG_CLOSE = 100 };
    static constexpr int kBoxesPerPage = 4;
    static constexpr float kPageWidth = 820;

    static eng::Ptr<WarehousePopup> create();
    WarehousePopup();

    // One box per stock entry, the first page shown.
    void initProducts();
    // A box's sell button (tagged with its stock index).
    void sellItem(eng::ControlButton* sender);
    void onButtonPressed(eng::ControlButton* sender) override;
    void swipeLeft();
    void swipeRight();
    void swipeCallBack(int code) override;

    BoxStrip* getStrip() const { return strip; }
    // The boxes in stock-list order.
    const std::vector<eng::Node*>& getBoxes() const;
    int pageIndex() const { return strip ? strip->pageIndex() : 0; }
    int swipeState() const { return strip ? strip->moveState() : 0; }
    // Four to a page, a partly filled last page counting as one.
    static int pagesFor(int products) { return (products + kBoxesPerPage - 1) / kBoxesPerPage; }
    // A box's product picture (a child of the box); boxes more than a page away from the one
    // shown get theirs when the strip comes next to them.
    static constexpr const char* kPictureName = "productPicture";

    int pageCount = 0;
    eng::Label* titalText = nullptr;
    eng::Label* infoText = nullptr;
    eng::ControlButton* previousButton = nullptr;
    eng::ControlButton* nextButton = nullptr;
    eng::Node* dummyLayer = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    eng::Ptr<eng::Node> makeBox(int index);
    void addPicture(eng::Node* box, int index);
    void addPicturesNearPage();

    BoxStrip* strip = nullptr;
};
