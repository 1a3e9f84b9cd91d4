/*
 * Shows the certificates won as a row of picture cards in a whole-page BoxStrip whose page is one
 * card step wide. setUnlockedProducts() clears the old cards, maps each name to a product's
 * research centre to find its picture, then sets the page count, the arrows and the sentence, and
 * lets fillTheVoid() pad the row. Arrow presses and swipe codes both end in the strip's next() and
 * previous(). closePopUp() closes the popup first and the minigame after it.
 */
#include "ui/CertificateUnlockPopup.h"

#include <algorithm>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Sprite.h"

using namespace eng;

namespace {
const Size kCardSize(150, 170);
constexpr uint8_t kEmptyCardOpacity = 150;
}  // namespace

Ptr<CertificateUnlockPopup> CertificateUnlockPopup::create() { return make<CertificateUnlockPopup>(); }

CertificateUnlockPopup::CertificateUnlockPopup() : ModalPopup(CERT_UNLOCK_POPUP, "certUnlockPopup") {
    strip = BoxStrip::create();
    strip->ownerKind = CERT_UNLOCK_POPUP;
    // The window starts at the first card and is 470 wide: three cards of 150 at a step of 160
    // span 2 * 160 + 150 = 470, and a fourth would start at 480, outside it.
    strip->clipOrigin = Vec2(kFirstCardX, 0);
    strip->clipSize = Size(470, Director::getInstance()->getWinSize().height);
    strip->setName("certUnlockStrip");
    strip->setPages(1, kCardStep);
}

std::vector<ModalPopup::Member> CertificateUnlockPopup::members() {
    return {member("dummyLayer", dummyLayer), member("coinValue", coinValue), member("congrasSubText", congrasSubText),
            member("certUnlockPrevious", previousButton), member("certUnlockNext", nextButton)};
}

void CertificateUnlockPopup::onLoaded() {
    // Without a dummyLayer in the layout the strip goes straight on the popup, at the z order the
    // layer would have had.
    if (dummyLayer) {
        dummyLayer->addChild(strip.get(), 20);
        if (dummyLayer->getParent()) dummyLayer->getParent()->reorderChild(dummyLayer, 100);
    } else {
        addChild(strip.get(), 100);
    }
}

// Scans the products in order and takes the first match. An empty result, also given without a
// game, makes setUnlockedProducts() skip the certificate.
std::string CertificateUnlockPopup::getFactoryType(const std::string& key) const {
    if (GameClass* g = game())
        for (const GameClass::Product& p : g->products)
            if (Utility::removeFromString(p.productId, "_product") == key) return p.researchCenter;
    return "";
}

Ptr<Node> CertificateUnlockPopup::makeCard(float x, int index) {
    Ptr<Node> card = Sprite::create(Utility::recipeUnlockPath + "certificate_bg.png");
    if (!card) {  // the loader has said why; the card still takes its place
        card = make<Node>();
        card->setContentSize(kCardSize);
    }
    card->setAnchorPoint(Vec2(0, 0));
    card->setPosition(x, kCardY);
    card->setName("certificateCard" + std::to_string(index));
    return card;
}

void CertificateUnlockPopup::clearCards() {
    // The strip removes only what came in through addBox(). The empty cards were added as plain
    // children, so they are taken off one by one before the bare pointers are dropped.
    strip->clear();
    for (Node* e : emptyCards) e->removeFromParent();
    cards.clear();
    emptyCards.clear();
    picturePaths.clear();
}

void CertificateUnlockPopup::setUnlockedProducts(const std::vector<std::string>& names) {
    clearCards();
    GameClass* g = game();
    for (const std::string& name : names) {
        if (!g || !g->findCertificate(name)) continue;
        const std::string key = Utility::removeFromString(name, "_cert");
        const std::string type = getFactoryType(key);
        // A certificate with no product behind it has no picture: no card, and no gap.
        if (type.empty()) continue;
        // A name "bread_cert" whose product has the type "food_rnd" would give a path ending in
        // "food/bread.png".
        const std::string path = Utility::recipeUnlockPath + Utility::removeFromString(type, "_rnd") + "/" + key + ".png";
        picturePaths.push_back(path);
        // Counts the cards made so far, not the names read, so a skipped name uses up no place.
        const int k = static_cast<int>(cards.size());
        Ptr<Node> card = makeCard(kFirstCardX + kCardStep * static_cast<float>(k), k);
        // A picture that fails to load leaves a blank card, which still counts as shown.
        if (auto pic = Sprite::create(path)) {
            pic->setAnchorPoint(Vec2(0.5f, 0.5f));
            pic->setPosition(80, 83);
            pic->setScale(0.7f);
            pic->setName("certificatePicture" + std::to_string(k));
            card->addChild(pic, 1);
        }
        strip->addBox(card.get());
        cards.push_back(card.get());
    }
    shownCount = static_cast<int>(picturePaths.size());
    // A card a step: the first card in view goes from 0 to the count less three.
    strip->setPages(std::max(1, static_cast<int>(cards.size()) - kCardsInView + 1), kCardStep);
    // Past three the strip only moves on a swipe, which nothing else on the screen suggests.
    for (ControlButton* arrow : {previousButton, nextButton})
        if (arrow) arrow->setVisible(static_cast<int>(cards.size()) > kCardsInView);
    if (congrasSubText && g) congrasSubText->setString(g->gameText[shownCount >= 2 ? "certunlock_these" : "certunlock_this"]);
    fillTheVoid();
}

void CertificateUnlockPopup::fillTheVoid() {
    // Three or more cards need no padding. With one card, the empty ones take indices 1 and 2, at
    // x = 660 and 820.
    if (shownCount > kCardsInView - 1) return;
    for (int i = shownCount; i < kCardsInView; ++i) {
        Ptr<Node> empty = makeCard(kFirstCardX + kCardStep * static_cast<float>(i), i);
        empty->setName("emptyCard" + std::to_string(i));
        empty->setOpacity(kEmptyCardOpacity);
        // Added as a plain child, so the strip neither lists nor slides it. It need not move: with
        // fewer than three cards there is a single page.
        strip->addChild(empty.get(), BoxStrip::kBoxZ);
        emptyCards.push_back(empty.get());
    }
}

void CertificateUnlockPopup::setCoinValue(int profit) {
    if (coinValue) coinValue->setString(Utility::convertIntToStr(profit));
}

// ---------------------------------------------------------------- buttons and moves

void CertificateUnlockPopup::onButtonPressed(ControlButton* sender) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    if (!sender) return;
    switch (sender->getTag()) {
        case kCloseTag: closePopUp(); break;
        case kPreviousTag: swipeLeft(); break;
        case kNextTag: swipeRight(); break;
        default: break;
    }
}

void CertificateUnlockPopup::closePopUp() {
    // close() may release the popup, and the minigame is still to be closed after it.
    Ptr<CertificateUnlockPopup> keep(this);
    strip->setTouchEnabled(false);
    close();
    if (MainClass::hasInstance()) MainClass::getInstance()->closeMiniGame();
}

void CertificateUnlockPopup::swipeRight() { strip->next(); }

void CertificateUnlockPopup::swipeLeft() { strip->previous(); }

void CertificateUnlockPopup::swipeCallBack(int code) {
    // Code 2 goes back towards the first card and 3 goes on to later ones; other codes do nothing.
    if (code == 2) swipeLeft();
    else if (code == 3) swipeRight();
}
