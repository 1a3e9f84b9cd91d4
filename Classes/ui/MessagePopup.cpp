/*
 * Builds the gifts popup's content and answers its requests. onLoaded starts in the unconnected
 * view, and getData puts either a connect button or the list with its buttons under one content
 * node. reloadTable turns requests into rows by index and layoutRows places them; a row's button
 * sets selectedRow, and the answer then goes to the network before the entry is erased and the
 * list rebuilt. A row whose sender has no picture on disk asks for a download, and the answer
 * saves the file and adds it to the rows already standing. content and rows point into the node
 * tree without owning it.
 */
#include "ui/MessagePopup.h"

#include <algorithm>
#include <cctype>

#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "platform/FacebookInterface.h"

using namespace eng;

std::string MessagePopup::pictureAddress;

namespace {
constexpr const char* kGiftText = "Surprise your friends by gifting them some Construction Material";
// Sender pictures are shown at most this large, whatever size the network sends.
constexpr float kPictureSide = 52;
// Side of the pictures along the bottom edge. showSenderOnPopup lays a sender's picture of side 68
// (76 - 8) centred on the first placeholder, so a square one leaves a rim of 4 all round.
constexpr float kPlaceholderSide = 76;
// A row's answer button is tagged with this plus its index, clear of kCloseTag (100): row 3 has
// tag 1003.
constexpr int kRowTagBase = 1000;

Size win() { return Director::getInstance()->getWinSize(); }

// The button takes its size from the normal picture, not from its title, so a long title does not
// stretch it. A missing highlighted picture leaves that state without one of its own, and a
// missing normal picture leaves the preferred size unset.
Ptr<ControlButton> button(const std::string& normal, const std::string& over, const std::string& title, float fontSize,
                          Vec2 pos) {
    auto bg = Scale9Sprite::create(normal);
    auto label = Label::createWithTTF(title, "Arial Bold", fontSize);
    auto b = ControlButton::create(bg, label);
    if (auto hi = Scale9Sprite::create(over)) b->setBackgroundForState(hi, ControlState::Highlighted);
    b->setTitleColorForState(Color3B::WHITE, ControlState::Normal);
    b->setTitleColorForState(Color3B::WHITE, ControlState::Highlighted);
    b->setAdjustBackgroundImage(false);
    if (bg) b->setPreferredSize(bg->getOriginalSize());
    b->setPosition(pos);
    return b;
}

// A picture fitted into a square of `side`, centred on `pos`.
void fit(Node* n, float side, Vec2 pos) {
    // The longer side decides the scale, so proportions are kept: 104 x 52 fitted into 52 is
    // scaled by 0.5 and shows as 52 x 26. A node without size keeps its scale, which avoids a
    // division by zero.
    const Size s = n->getContentSize();
    const float longest = std::max(s.width, s.height);
    if (longest > 0) n->setScale(side / longest);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(pos);
}

bool fileExists(const std::string& path) { return !path.empty() && FileUtils::getInstance()->isFileExist(path); }
}  // namespace

Ptr<MessagePopup> MessagePopup::create() { return make<MessagePopup>(); }

MessagePopup::MessagePopup() : ModalPopup(MESSAGE_POPUP, "messagePopup") {}

// These slots stay null when the scene file lacks the node or has one of another kind, which is
// why they are tested before use.
std::vector<ModalPopup::Member> MessagePopup::members() {
    return {member("messageText", messageText), member("giftmessageText", giftmessageText),
            member("sentButton", sentButton)};
}

void MessagePopup::onLoaded() {
    const Size w = win();
    if (auto icon = Sprite::create(Utility::hudPath + "construction_icon.png")) {
        icon->setPosition(0.7f * w.width, 0.12f * w.height);
        icon->setName("messageConmatIcon");
        addChild(icon, 100);
    }
    if (messageText) messageText->setVisible(false);
    if (sentButton) sentButton->setVisible(false);
    if (giftmessageText) giftmessageText->setString(kGiftText);
    // Must come before getData, which reads it to choose the view: a freshly loaded popup shows
    // the connect button.
    connected = false;
    getData();
}

// ---------------------------------------------------------------- content

void MessagePopup::getData() {
    // The old holder takes the list down with it, so rows would point to a removed node; it is
    // cleared here and set again only in the connected view. While it is null, reloadTable and
    // layoutRows do nothing.
    if (content) content->removeFromParent();
    rows = nullptr;
    auto holder = make<Node>();
    holder->setContentSize(getContentSize());
    holder->setName("messageContent");
    content = holder.get();
    addChild(holder, 200);
    const Size w = win();

    if (!connected) {
        auto connect = button(Utility::researchCenterPath + "f_connect1.png", Utility::researchCenterPath + "f_connect2.png",
                              "", 20, Vec2(0.8f * w.width, 0.12f * w.height));
        // checkIfConnected disables this button, so the disabled state is given the normal picture
        // to keep its look.
        if (auto off = Scale9Sprite::create(Utility::researchCenterPath + "f_connect1.png"))
            connect->setBackgroundForState(off, ControlState::Disabled);
        connect->setName("messageConnect");
        connect->setTouchUpInside([this](ControlButton*) { checkIfConnected(); });
        content->addChild(connect, 200);
        if (messageText) {
            messageText->setString("Connect to see the gifts and requests of your friends");
            messageText->setVisible(true);
        }
        return;
    }
    if (messageText) messageText->setVisible(false);

    const std::string mp = Utility::messagePopupPath;
    auto acceptAll = button(mp + "accept_btn_normal.png", mp + "accept_btn_over.png", "Accept All", 21,
                            Vec2(0.75f * w.width, 0.8f * w.height));
    acceptAll->setName("messageAcceptAll");
    acceptAll->setTouchUpInside([this](ControlButton*) { acceptAllPressed(); });
    content->addChild(acceptAll, 200);
    auto deleteAll = button(mp + "delete_btn_normal.png", mp + "delete_btn_over.png", "Delete All", 21,
                            Vec2(0.65f * w.width, 0.8f * w.height));
    deleteAll->setName("messageDeleteAll");
    deleteAll->setTouchUpInside([this](ControlButton*) { deleteAllPressed(); });
    content->addChild(deleteAll, 200);

    int k = 0;
    for (float x : {0.14f, 0.22f, 0.30f}) {
        if (auto p = Sprite::create(mp + "mt_user_pic.png")) {
            fit(p.get(), kPlaceholderSide, Vec2(x * w.width, 0.12f * w.height));
            p->setName("messagePlaceholder" + std::to_string(k++));
            content->addChild(p, 200);
        }
    }
    if (auto icon = Sprite::create(Utility::hudPath + "construction_icon.png")) {
        icon->setPosition(0.7f * w.width, 0.12f * w.height);
        content->addChild(icon, 100);
    }

    // Its height has to equal tableH in layoutRows, which derives the row positions and the scroll
    // range from the same 0.55 of the window.
    auto table = ClippingLayer::create(Size(0.75f * w.width, 0.55f * w.height));
    table->setPosition(0.14f * w.width, 0.2f * w.height);
    table->setName("messageTable");
    content->addChild(table, 1);
    // The rows hang on a node of their own, so reloadTable can empty it without touching the
    // clipping layer or the buttons around it.
    auto list = make<Node>();
    list->setName("messageRows");
    rows = list.get();
    table->addChild(list);
    reloadTable();
}

// Rebuilds every row from requests, so call it after any change to that vector: the names, tags
// and handlers of the rows carry indexes into it. scroll_ is kept, and layoutRows pulls it back
// into range if the list has become shorter.
void MessagePopup::reloadTable() {
    if (!rows) return;
    rows->removeAllChildren();
    for (size_t i = 0; i < requests.size(); ++i) rows->addChild(makeRow(static_cast<int>(i), requests[i]));
    if (messageText) {
        messageText->setString("No gifts or requests from your friends yet");
        messageText->setVisible(requests.empty());
    }
    layoutRows();
}

// Places the rows from the top down, relying on the children standing in the order of requests. In
// a window 720 high the table is 396 and a row 108, so at scroll 0 row 0 sits at y = 288 and row 4
// at -144.
void MessagePopup::layoutRows() {
    if (!rows) return;
    const Size w = win();
    const float tableH = 0.55f * w.height, rowH = 0.15f * w.height;
    // How far the list reaches below the table. With the same numbers, five rows give 540 - 396 =
    // 144, which brings the last row to y = 0; three rows give -72, raised to 0, so a short list
    // does not scroll and the clamp has a valid range.
    const float most = std::max(0.0f, rowH * static_cast<float>(requests.size()) - tableH);
    scroll_ = std::clamp(scroll_, 0.0f, most);
    int i = 0;
    for (Node* row : rows->getChildren()) {
        const float y = tableH - rowH * static_cast<float>(i + 1) + scroll_;
        row->setPosition(0, y);
        // The list clips what it draws, not what is tapped: a row wholly outside it is hidden,
        // and a button not wholly inside it takes no tap.
        row->setVisible(y + rowH > 0 && y < tableH);
        for (Node* c : row->getChildren())
            if (auto* b = dynamic_cast<ControlButton*>(c)) {
                // The button's centre is measured in the table's coordinates, and half its height
                // must fit on both sides. A row can therefore be partly visible while its button
                // is already disabled.
                const float half = 0.5f * b->getContentSize().height;
                const float at = y + b->getPosition().y;
                b->setEnabled(at - half >= 0 && at + half <= tableH);
            }
        ++i;
    }
}

// Construction material is answered here without a search of the catalogue. An unknown id, or no
// game, gives an empty name, and the row then shows the message alone.
std::string MessagePopup::itemNameFor(const std::string& itemId) const {
    if (itemId == "conmat") return "Construction material";
    if (GameClass* g = game())
        for (const GameClass::ItemStruct& i : g->items)
            if (i.itemId == itemId) return i.itemName;
    return "";
}

Ptr<Node> MessagePopup::makeRow(int index, const GameRequest& r) {
    const std::string mp = Utility::messagePopupPath;
    auto row = make<Node>();
    row->setName("messageRow" + std::to_string(index));
    auto bg = Sprite::create(mp + (r.kind == 1 ? "send_message_normal.png" : "message_tab_normal.png"));
    // Stands in for the background's size when its picture does not load, so the parts below still
    // get sensible places: the answer button lands at x = 25 + 0.9 * 900 = 835.
    Size b(900, 96);
    if (bg) {
        b = bg->getContentSize();
        bg->setAnchorPoint(Vec2(0, 0));
        bg->setPosition(25, 10);
        bg->setTag(123);
        row->addChild(bg);
    }
    const Vec2 o(25, 10);  // the background's corner: the row's parts stand on it

    auto text = Label::createWithTTF(r.message + itemNameFor(r.itemId), "Arial", 22, Size(0.5f * b.width, 0),
                                     TextHAlign::Center);
    text->setColor(Color3B(90, 55, 30));
    text->setPosition(o + Vec2(0.5f * b.width, 0.6f * b.height));
    row->addChild(text, 200);

    auto answer = button(mp + "accept_btn_normal.png", mp + "accept_btn_over.png", r.kind == 1 ? "Accept" : "Send", 20,
                         o + Vec2(0.9f * b.width, 0.6f * b.height));
    answer->setName((r.kind == 1 ? "messageAccept" : "messageSend") + std::to_string(index));
    answer->setTag(kRowTagBase + index);
    // The index is captured by value and holds because removing a request rebuilds the list. It
    // goes into selectedRow, where the two answer methods read it.
    answer->setTouchUpInside([this, index, kind = r.kind](ControlButton*) {
        selectedRow = index;
        if (kind == 1) acceptThisPressed();
        else sendThisPressed();
    });
    row->addChild(answer, 200);

    // The icon of an id nobody drew is simply missing (the loader says so once).
    const std::string iconPath = r.itemId == "conmat" ? Utility::hudPath + "construction_icon.png"
                                                      : Utility::researchMaterialIconPath + "/" + r.itemId + ".png";
    if (auto icon = Sprite::create(iconPath)) {
        fit(icon.get(), 46, o + Vec2(0.15f * b.width, 0.65f * b.height));
        row->addChild(icon, 100);
    }
    // How many a gift brings: the message alone does not say. (An ask is always answered with one.)
    if (r.kind == 1) {
        auto count = Label::createWithTTF("x" + std::to_string(r.count), "Arial Bold", 18);
        count->setColor(Color3B(90, 55, 30));
        count->setPosition(o + Vec2(0.15f * b.width, 0.2f * b.height));
        count->setName("messageCount" + std::to_string(index));
        row->addChild(count, 200);
    }

    const Vec2 picturePos = o + Vec2(0.05f * b.width, 0.65f * b.height);
    if (auto pic = Sprite::create(Utility::researchCenterPath + "default_userpic.png")) {
        fit(pic.get(), kPictureSide, picturePos);
        pic->setName("messageDefaultPicture" + std::to_string(index));
        row->addChild(pic, 200);
    }
    const std::string path = senderPicturePath(r.senderId);
    if (path.empty()) return row;  // an id that is not letters and digits names no file
    // A picture saved earlier is used straight away, drawn over the default one (201 above 200).
    // Otherwise the row keeps the default picture, and onPictureAnswer adds the real one when it
    // arrives.
    if (fileExists(path)) {
        showSenderOnPopup(path);
        if (auto pic = Sprite::create(path)) {
            fit(pic.get(), kPictureSide, picturePos);
            pic->setName("messageSenderPicture" + std::to_string(index));
            row->addChild(pic, 201);
        }
    } else {
        downLoadImage(pictureUrlFor(r.senderId), r.senderId);
    }
    return row;
}

// Keeps a single large sender picture, found again by its name. As rows are built in order, the
// last one with a file on disk is the one left showing, until a download brings another.
void MessagePopup::showSenderOnPopup(const std::string& path) {
    if (!content) return;
    if (Node* old = content->getChildByName("messageSender")) old->removeFromParent();
    if (auto pic = Sprite::create(path)) {
        const Size w = win();
        fit(pic.get(), kPlaceholderSide - 8, Vec2(0.14f * w.width, 0.12f * w.height));
        pic->setName("messageSender");
        content->addChild(pic, 201);
    }
}

// ---------------------------------------------------------------- sender pictures

bool MessagePopup::isSafeSenderId(const std::string& senderId) {
    // With letters and digits alone, no slash or dot can get into the file name built from the id.
    // The cast to unsigned char is needed because isalnum is undefined for negative char values.
    return !senderId.empty() && senderId.size() <= 64 &&
           std::all_of(senderId.begin(), senderId.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Gives the folder, the id and a fixed ending: id "42ab" in folder "data" becomes
// "data/42ab_img.png", the slash being added when it is missing. Callers must expect "", which
// also comes back when there is no writable folder.
std::string MessagePopup::senderPicturePath(const std::string& senderId) {
    if (!isSafeSenderId(senderId)) return "";
    std::string dir = FileUtils::getInstance()->getWritablePath();
    if (dir.empty()) return "";
    if (dir.back() != '/') dir += '/';
    return dir + senderId + "_img.png";
}

std::string MessagePopup::pictureUrlFor(const std::string& senderId) {
    if (pictureAddress.empty() || !isSafeSenderId(senderId)) return "";
    std::string url = pictureAddress;
    // The first "{id}" is replaced, its 4 characters giving way to the id: "pics/{id}/small" with
    // 42 becomes "pics/42/small", while "pics/" becomes "pics/42".
    const size_t at = url.find("{id}");
    if (at == std::string::npos) return url + senderId;
    return url.replace(at, 4, senderId);
}

void MessagePopup::downLoadImage(const std::string& url, const std::string& senderId) {
    if (url.empty() || !isSafeSenderId(senderId) || downloading.count(senderId) || failedPictures.count(senderId)) return;
    // Recorded before the request goes out, so several rows from one sender share a download. The
    // file name passed along as the tag is how onPictureAnswer learns whose picture came.
    downloading.insert(senderId);
    Ptr<MessagePopup> self(this);  // the answer may come after the popup has closed
    HttpClient::getInstance()->get(url, senderId + "_img.png",
                                   [self](const HttpResponse& answer) { self->onPictureAnswer(answer); });
}

void MessagePopup::onPictureAnswer(const HttpResponse& answer) {
    // Undoes the tag made in downLoadImage: "42ab_img.png" has 12 characters, the ending 8, which
    // leaves "42ab". The two endings must stay the same.
    const std::string senderId = answer.tag.substr(0, answer.tag.size() - std::string("_img.png").size());
    downloading.erase(senderId);
    const std::string path = senderPicturePath(senderId);
    if (path.empty()) return;
    std::string error;
    // Saving is tried only after a successful fetch, so error is filled in just that case; the log
    // line picks its text accordingly. Either failure puts the sender among those not asked for
    // again.
    if (!answer.succeeded || !savePictureAsPng(answer.body, path, error)) {
        logWarning("gifts: picture of %s: %s", senderId.c_str(), answer.succeeded ? error.c_str() : answer.error.c_str());
        failedPictures.insert(senderId);
        // A friend without a picture is no error; a broken one is said once an opening.
        if (answer.succeeded || !answer.notFound) {
            // The message needs the popup still on screen, but the flag is set regardless, so
            // later failures of this popup are only logged.
            if (getParent() && !failureShown)
                if (GameClass* g = game()) g->showPopUp(FEEDBACK_MESSAGE, "Image: error in downloaded");
            failureShown = true;
        }
        return;
    }
    if (!getParent()) return;  // closed meanwhile: the file is kept for next time
    showSenderOnPopup(path);
    // Into the rows as they are: rebuilding them would drop a tap under way on one of their buttons.
    if (!rows) return;
    // One sender may have several requests, so the loop does not stop at the first match. The
    // default picture gives the position, and a row that already has the sender's picture is
    // passed over.
    for (size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].senderId != senderId) continue;
        const std::string index = std::to_string(i);
        Node* row = rows->getChildByName("messageRow" + index);
        Node* standIn = row ? row->getChildByName("messageDefaultPicture" + index) : nullptr;
        if (!standIn || row->getChildByName("messageSenderPicture" + index)) continue;
        if (auto pic = Sprite::create(path)) {
            fit(pic.get(), kPictureSide, standIn->getPosition());
            pic->setName("messageSenderPicture" + index);
            row->addChild(pic, 201);
        }
    }
}

// ---------------------------------------------------------------- answers

void MessagePopup::checkIfConnected() {
    FacebookInterface::login(1, "1");
    connected = true;
    if (Node* c = content ? content->getChildByName("messageConnect") : nullptr)
        if (auto* b = dynamic_cast<ControlButton*>(c)) b->setEnabled(false);
}

void MessagePopup::removeRequest(int index) {
    if (index < 0 || index >= static_cast<int>(requests.size())) return;
    // Entries after the erased one move down by one, so the rows must be rebuilt at once: with row
    // 1 gone, the former row 2 has to answer as row 1.
    requests.erase(requests.begin() + index);
    reloadTable();
}

void MessagePopup::acceptThisPressed() {
    if (selectedRow < 0 || selectedRow >= static_cast<int>(requests.size())) return;
    // A copy, since the entry itself is erased at the end while its ids and count are needed until
    // then.
    const GameRequest r = requests[static_cast<size_t>(selectedRow)];
    if (r.kind != 1) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    GameClass* g = game();
    // A refused gift still leaves the list and the network: it can never be credited.
    if (g) g->acceptGift(r.itemId, r.count);
    FacebookInterface::deleteRequest(r.requestId, false);
    removeRequest(selectedRow);
}

void MessagePopup::sendThisPressed() {
    // selectedRow may be stale after the list has shrunk, so it is checked before use, and the
    // kind is checked next so that a gift is not answered as an ask.
    if (selectedRow < 0 || selectedRow >= static_cast<int>(requests.size())) return;
    const GameRequest r = requests[static_cast<size_t>(selectedRow)];
    if (r.kind != 2) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    FacebookInterface::deleteRequest(r.requestId, false);
    // The gift sent back carries the item id of the ask; the ask has by then been deleted from the
    // network, and the row goes last.
    FacebookInterface::sendFBRequest("Free Gift", "1", r.itemId, "1");
    removeRequest(selectedRow);
}

void MessagePopup::acceptAllPressed() {
    requests.clear();
    reloadTable();
}

void MessagePopup::deleteAllPressed() {
    requests.clear();
    reloadTable();
}

void MessagePopup::onButtonPressed(ControlButton* sender) {
    // Other buttons of the scene file arrive here too and are ignored; those built in code have
    // handlers of their own.
    if (!sender || sender->getTag() != kCloseTag) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    close();
}

// ---------------------------------------------------------------- scrolling the list

bool MessagePopup::onTouchBegan(Touch*) { return true; }

void MessagePopup::onTouchMoved(Touch* t) {
    if (!rows) return;
    // The sum may run past either end, but layoutRows clamps it at once, so dragging on beyond the
    // end stores up no distance to be dragged back.
    scroll_ += t->getDelta().y;
    layoutRows();
}
