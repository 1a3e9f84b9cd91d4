/*
 * Brings events from the Java side into the game: store prices, purchases, gifts of cash and
 * friend requests. Purchases and gifts raise the counters in FacebookInterface and then ask
 * MainClass to schedule the credit. Prices and requests go straight to the game object, and prices
 * wait for it if it does not exist yet. Posted work must use only copies, because it runs after
 * the Java call may have returned.
 */
#include "platform/NativeCallbacks.h"

#include <string>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Scheduler.h"
#include "platform/FacebookInterface.h"

namespace {
// A null text becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string copyText(jstring_t s) { return s ? std::string(s) : std::string(); }

void post(std::function<void()> fn) { eng::Director::getInstance()->getScheduler()->performInGameThread(std::move(fn)); }
}  // namespace

namespace NativeCallbacks {
// A listed code gives either bank money or coins, not both: 11 gives 90 bank money, 51 gives 3000
// coins. Any other code gives zeros, which boughtProduct skips.
Credit creditForCode(int code) {
    switch (code) {
        case 10: return {30, 0};
        case 11: return {90, 0};
        case 12: return {150, 0};
        case 13: return {250, 0};
        case 100: return {2, 0};
        case 50: return {0, 1000};
        case 51: return {0, 3000};
        case 52: return {0, 5000};
        case 53: return {0, 10000};
        default: return {};
    }
}
}  // namespace NativeCallbacks

extern "C" {

void Java_com_velorix_minigame_MiniGame_sendAllProductValues(JavaEnv*, jclass_t, jstring_t p10, jstring_t p11,
                                                             jstring_t p12, jstring_t p13, jstring_t p50,
                                                             jstring_t p51, jstring_t p52, jstring_t p53) {
    // The order is fixed: indexes 0 to 3 hold codes 10 to 13, and 4 to 7 hold codes 50 to 53.
    std::vector<std::string> texts{copyText(p10), copyText(p11), copyText(p12), copyText(p13),
                                   copyText(p50), copyText(p51), copyText(p52), copyText(p53)};
    post([texts] {
        MainClass* m = MainClass::getInstance();
        if (m->game) {
            m->game->storePriceTexts = texts;
            // A wait started by an earlier answer may still be pending; left alone, it would put
            // its older texts over these.
            m->unschedule("applyStorePriceTexts");
            return;
        }
        // The store may answer before Play has made the game object: keep the texts and
        // hand them over once it exists, or the bank would show default prices for good.
        m->unschedule("applyStorePriceTexts");
        m->schedule(
            [m, texts](float) {
                // Tried again every 0.1 seconds until the game object exists, then the texts are
                // handed over once and the wait ends.
                if (!m->game) return;
                m->game->storePriceTexts = texts;
                m->unschedule("applyStorePriceTexts");
            },
            "applyStorePriceTexts", 0.1f);
    });
}

void Java_com_velorix_minigame_MiniGame_boughtProduct(JavaEnv*, jclass_t, jint_t code) {
    int c = code;
    post([c] {
        NativeCallbacks::Credit credit = NativeCallbacks::creditForCode(c);
        MainClass* m = MainClass::getInstance();
        if (credit.bankMoney) {
            // Added, not assigned, so purchases that arrive before the credit is made add up:
            // codes 10 and 11 leave 30 + 90 = 120.
            FacebookInterface::bankMoney += credit.bankMoney;
            m->scheduleBankMoneyCredit();
        }
        if (credit.coins) {
            FacebookInterface::coinMoney += credit.coins;
            m->scheduleCoinCredit();
        }
        Utility::saveGame();
    });
}

void Java_com_velorix_minigame_MiniGame_giveCash(JavaEnv*, jclass_t, jint_t amount) {
    int a = amount;
    post([a] {
        // The amount is the bank money itself, not a store code, so creditForCode is not involved.
        FacebookInterface::bankMoney += a;
        MainClass::getInstance()->scheduleBankMoneyCredit();
    });
}

void Java_com_velorix_minigame_ShareActivity_addFbRequest(JavaEnv*, jclass_t, jstring_t a1, jstring_t a2, jstring_t a3,
                                                          jstring_t a4, jstring_t a5, jstring_t a6, jstring_t a7) {
    (void)a1;
    // The arguments arrive in a different order from the one addReceivedRequest takes; the named
    // copies keep them apart.
    std::string count = copyText(a2), itemId = copyText(a3), message = copyText(a4), kind = copyText(a5),
                requestId = copyText(a6), senderId = copyText(a7);
    post([=] {
        MainClass* m = MainClass::getInstance();
        if (m->game)
            m->game->addReceivedRequest(requestId, itemId, Utility::convertStringToInt(count), senderId, message,
                                        Utility::convertStringToInt(kind));
    });
}

void Java_com_velorix_minigame_ShareActivity_showRequests(JavaEnv*, jclass_t) {
    post([] { MainClass::getInstance()->scheduleShowRequests(); });
}
}
