#pragma once
// A Java side for tests: every static method of the activity class is registered with its
// signature; each call is recorded (method and arguments, in order) and answered with the
// configured texts. Methods named in `missing` are left out, as on a device that lacks them.
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "eng/JavaBridge.h"

class RecordingJavaSide {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
        friend void PrintTo(const Call& c, std::ostream* os) {
            *os << c.method << "(";
            for (size_t i = 0; i < c.args.size(); ++i) *os << (i ? ", \"" : "\"") << c.args[i] << "\"";
            *os << ")";
        }
    };

    struct Method {
        const char* name;
        const char* signature;
    };
    // Every method the game may call, with the signature the Java side declares.
    static const std::vector<Method>& methods() {
        static const std::vector<Method> all = {
            {"getCurrentTime", "()Ljava/lang/String;"},
            {"timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;"},
            {"showNotification", "(Ljava/lang/String;Ljava/lang/String;I)V"},
            {"sendAnalyticsEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
            {"sendScreenviewEvent", "(Ljava/lang/String;)V"},
            {"openURL", "(Ljava/lang/String;)V"},
            {"rateApp", "()V"},
            {"tweetThis", "()V"},
            {"showShare", "()V"},
            {"LoginFB", "(Ljava/lang/String;)V"},
            {"sendRequest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
            {"deleteRequest", "(Ljava/lang/String;)V"},
            {"watchVideo", "()V"},
            {"checkTapPoints", "()V"},
            {"onBuyBankMoneyClicked", "(I)V"},
        };
        return all;
    }

    explicit RecordingJavaSide(std::set<std::string> missing = {}) {
        auto* bridge = eng::JavaBridge::getInstance();
        bridge->clear();
        for (const Method& m : methods()) {
            if (missing.count(m.name)) continue;
            std::string name = m.name;
            bridge->registerStaticMethod("com/velorix/minigame/MiniGame", m.name, m.signature,
                                         [this, name](const std::vector<std::string>& args) {
                                             std::lock_guard<std::mutex> lock(mutex_);
                                             calls_.push_back({name, args});
                                             if (name == "getCurrentTime") return timeStamp;
                                             if (name == "timeElapsedSince") return elapsed;
                                             return std::string();
                                         });
        }
    }
    ~RecordingJavaSide() { eng::JavaBridge::getInstance()->clear(); }
    RecordingJavaSide(const RecordingJavaSide&) = delete;
    RecordingJavaSide& operator=(const RecordingJavaSide&) = delete;

    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<Call> callsOf(const std::string& method) const {
        std::vector<Call> out;
        for (auto& c : calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    void clearCalls() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

    // Answers of getCurrentTime and timeElapsedSince; set them before the game asks.
    std::string timeStamp = "1700000000";
    std::string elapsed = "0";

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};
