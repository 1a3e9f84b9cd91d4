#pragma once
// The gifts popup: the requests friends sent on the social network. A gift (kind 1) is
// accepted into the player's stock; an ask (kind 2) is answered with a gift of one unit, taken
// from nobody's stock. Everything in a request comes from outside: the item and count are
// checked by GameClass, and the sender id names a picture file only when it is letters and
// digits.
#include <set>
#include <string>
#include <vector>

#include "eng/Http.h"
#include "ui/ModalPopup.h"

class MessagePopup : public ModalPopup {
public:
    struct GameRequest {
        std::string requestId;
        std::string itemId;
        int count = 0;
        std::string senderId;
        std::string message;
        int kind = 0;  // 1 gift, 2 ask
    };

    static constexpr int kCloseTag = 100;
    // Where a sender's picture is fetched from: "{id}" stands for the sender id (without it
    // the id is appended). Empty: nothing is downloaded and senders keep the default picture.
    static std::string pictureAddress;

    static eng::Ptr<MessagePopup> create();
    MessagePopup();

    // Builds the content for the current connection state.
    void getData();
    void checkIfConnected();
    void acceptThisPressed();
    void sendThisPressed();
    void acceptAllPressed();
    void deleteAllPressed();
    void onButtonPressed(eng::ControlButton* sender) override;
    void downLoadImage(const std::string& url, const std::string& senderId);

    // Letters and digits only: such an id may name a file.
    static bool isSafeSenderId(const std::string& senderId);
    // The sender's picture file in the writable folder; "" for an id that names no file.
    static std::string senderPicturePath(const std::string& senderId);
    static std::string pictureUrlFor(const std::string& senderId);
    // The text a row shows after the message: the item's catalogue name.
    std::string itemNameFor(const std::string& itemId) const;

    bool onTouchBegan(eng::Touch* t) override;
    void onTouchMoved(eng::Touch* t) override;

    std::vector<GameRequest> requests;
    bool connected = false;
    int selectedRow = 0;
    // Senders whose picture is being fetched now (one download each), and those whose fetch
    // failed while the popup is open (not tried again until it opens anew).
    std::set<std::string> downloading, failedPictures;
    bool failureShown = false;

    eng::Label* messageText = nullptr;
    eng::Label* giftmessageText = nullptr;
    eng::ControlButton* sentButton = nullptr;
    // What getData made: rebuilt from scratch each time.
    eng::Node* content = nullptr;
    eng::Node* rows = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    void reloadTable();
    eng::Ptr<eng::Node> makeRow(int index, const GameRequest& r);
    void showSenderOnPopup(const std::string& path);
    void onPictureAnswer(const eng::HttpResponse& answer);
    void layoutRows();
    void removeRequest(int index);

    float scroll_ = 0;
};
