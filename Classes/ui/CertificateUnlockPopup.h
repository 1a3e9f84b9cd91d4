#pragma once
// The market game won certificates: one card each, three to a view in a strip that moves card
// by card when more than three were won, and the play's profit. Closing it ends the play.
#include <string>
#include <vector>

#include "ui/BoxStrip.h"
#include "ui/ModalPopup.h"

class CertificateUnlockPopup : public ModalPopup, public XTLayer::SwipeOwner {
public:
    static constexpr int kCloseTag = 1, kPreviousTag = 10, kNextTag = 20;
    static constexpr int kCardsInView = 3;
    static constexpr float kFirstCardX = 500, kCardStep = 160, kCardY = 245;

    static eng::Ptr<CertificateUnlockPopup> create();
    CertificateUnlockPopup();

    // One card per name that is a certificate of the game with a product behind it, in order.
    void setUnlockedProducts(const std::vector<std::string>& names);
    // The play's profit, in "coinValue".
    void setCoinValue(int profit);
    // The research centre type of the product whose id without "_product" is `key`; "" when none.
    std::string getFactoryType(const std::string& key) const;
    // Faded empty cards after the last one, so that three always show.
    void fillTheVoid();
    void onButtonPressed(eng::ControlButton* sender) override;
    void closePopUp();
    void swipeLeft();
    void swipeRight();
    void swipeCallBack(int code) override;

    // The first card in view.
    int offset() const { return strip ? strip->pageIndex() : 0; }
    BoxStrip* getStrip() const { return strip.get(); }

    std::vector<std::string> picturePaths;
    std::vector<eng::Node*> cards;
    std::vector<eng::Node*> emptyCards;
    int shownCount = 5;
    eng::Node* dummyLayer = nullptr;
    eng::Label* coinValue = nullptr;
    eng::Label* congrasSubText = nullptr;
    // Shown only while there are cards out of view.
    eng::ControlButton* previousButton = nullptr;
    eng::ControlButton* nextButton = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    eng::Ptr<eng::Node> makeCard(float x, int index);
    void clearCards();

    eng::Ptr<BoxStrip> strip;
};
