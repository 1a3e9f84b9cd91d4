#pragma once
// The game's one door to the host's Java side. Every operation looks its static method up
// on FBJavaLoginClassName; a method that cannot be found is skipped (texts come back empty).
#include <string>

extern const char* FBJavaLoginClassName;

namespace FacebookInterface {

// Confirmed by the Java side and not yet credited; touched on the game thread only.
extern int bankMoney;
extern int coinMoney;

std::string getTime();
std::string getTimeElapsed(const std::string& stamp);
void postNotification(const std::string& title, const std::string& text, int seconds);
void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label);
void sendScreenviewEvent(const std::string& name);
void openURL(const std::string& url);
void rateNow();
void tweetNow();
void showShareIntent();
void login(int unused, const std::string& screen);
void sendFBRequest(const std::string& message, const std::string& count, const std::string& itemId,
                   const std::string& kind);
void deleteRequest(const std::string& requestId, bool unused);
void watchVideo();
void checkTapPoints();
void requestPurchase(int code);

}  // namespace FacebookInterface
