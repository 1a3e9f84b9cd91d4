#pragma once
// The desktop's stand-in for the Android app's Java side: the static methods of the
// activity class "com/velorix/minigame/MiniGame", registered on the engine's Java bridge.
//
//  - time stamps are Unix epoch seconds as decimal text, read from an injected clock;
//  - notifications, analytics events and screen views become JSON lines in
//    "notifications.jsonl", "analytics.jsonl" and "screenviews.jsonl" in the data folder;
//    everything else the game asks of the Java side (log-in, requests, sharing, rating,
//    web pages, the store, the reward video) goes to "social.jsonl";
//  - the store and the reward video confirm from a worker thread through the exported
//    callbacks, as the real Java side does, so the hand-off to the game thread is real;
//  - log-in and friend requests run against a few offline friends (see DesktopJavaSide.cpp)
//    and the requests file "requests.txt" of the data folder (RequestFile.h): its requests
//    are delivered at each log-in and leave the file when they are answered.
#include <functional>
#include <string>
#include <vector>

class DesktopJavaSide {
public:
    struct Options {
        // Where the JSON lines go; "" means the engine's writable folder.
        std::string dataDir;
        // Whether openURL may start the browser (http and https addresses only).
        bool openUrls = false;
        // Unix epoch seconds. Empty: the system clock.
        std::function<double()> clock;
        // How long the store and the reward video take to confirm. 0 confirms at once
        // on the worker thread, and the caller waits until the confirmation is posted, so
        // headless runs get the credit on the next frame whatever the machine's speed.
        int confirmDelayMs = 300;
        // How long an offline friend takes to answer an ask; below 0: confirmDelayMs.
        int friendAnswerDelayMs = -1;
        // Starts the browser; empty: xdg-open. Only reached when openUrls allows it.
        std::function<void(const std::string& url)> openBrowser;
    };

    // A request the offline friends have sent and that has not been deleted yet.
    struct OfflineRequest {
        std::string requestId;
        std::string senderName;
        std::string senderId;
        std::string itemId;
        std::string count;
        std::string message;
        std::string kind;  // "1" gift, "2" ask
    };

    // Registers the methods and starts the worker; a second install replaces the first.
    static void install(const Options& options);
    // Unregisters the methods and joins the worker. Confirmations still waiting are dropped,
    // so nothing reaches the game after this returns.
    static void uninstall();
    static bool isInstalled();

    // Blocks until every confirmation and answer queued so far has been delivered.
    static void waitForPending();

    static bool isLoggedIn();
    static std::vector<OfflineRequest> receivedRequests();

    // Starts xdg-open with the address as its own argument (no shell); false when it could
    // not be started.
    static bool spawnBrowser(const std::string& url);
};
