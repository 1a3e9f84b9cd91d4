/*
 * Turns each request to the Java host into one static call, given by method name and JNI
 * signature, with its arguments sent as text. A shared helper flattens the optional result to a
 * string. Only the two time functions hand that string on; the others drop it, so their callers
 * cannot tell whether anything ran.
 */
#include "platform/FacebookInterface.h"

#include "eng/JavaBridge.h"

const char* FBJavaLoginClassName = "com/velorix/minigame/MiniGame";

namespace FacebookInterface {

int bankMoney = 0;
int coinMoney = 0;

namespace {
// Calls a static method of the activity class; "" when it cannot be found.
std::string call(const char* method, const char* signature, std::vector<std::string> args = {}) {
    // The signature and the argument list are separate, so a change to one needs the same change,
    // in the same order, in the other.
    auto result = eng::JavaBridge::getInstance()->callStatic(FBJavaLoginClassName, method, signature, args);
    return result ? *result : std::string();
}
}  // namespace

std::string getTime() { return call("getCurrentTime", "()Ljava/lang/String;"); }

std::string getTimeElapsed(const std::string& stamp) {
    return call("timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;", {stamp});
}

void postNotification(const std::string& title, const std::string& text, int seconds) {
    call("showNotification", "(Ljava/lang/String;Ljava/lang/String;I)V", {title, text, std::to_string(seconds)});
}

void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label) {
    call("sendAnalyticsEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {category, action, label});
}

void sendScreenviewEvent(const std::string& name) { call("sendScreenviewEvent", "(Ljava/lang/String;)V", {name}); }

void openURL(const std::string& url) { call("openURL", "(Ljava/lang/String;)V", {url}); }

void rateNow() { call("rateApp", "()V"); }

void tweetNow() { call("tweetThis", "()V"); }

void showShareIntent() { call("showShare", "()V"); }

// The first parameter is ignored; only the screen name reaches Java.
void login(int, const std::string& screen) { call("LoginFB", "(Ljava/lang/String;)V", {screen}); }

void sendFBRequest(const std::string& message, const std::string& count, const std::string& itemId,
                   const std::string& kind) {
    call("sendRequest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {message, count, itemId, kind});
}

void deleteRequest(const std::string& requestId, bool) { call("deleteRequest", "(Ljava/lang/String;)V", {requestId}); }

void watchVideo() { call("watchVideo", "()V"); }

void checkTapPoints() { call("checkTapPoints", "()V"); }

// Credits nothing itself: the counters rise when boughtProduct is called back with a code.
void requestPurchase(int code) { call("onBuyBankMoneyClicked", "(I)V", {std::to_string(code)}); }

}  // namespace FacebookInterface
