#include "DesktopJavaSide.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "RequestFile.h"
#include "app/JsonWriter.h"
#include "app/Utility.h"
#include "eng/FileUtils.h"
#include "eng/JavaBridge.h"
#include "eng/Log.h"
#include "platform/NativeCallbacks.h"

extern char** environ;

namespace {

const char* kClass = "com/velorix/minigame/MiniGame";

// Desktop prices of the store packs, in the order the store sends them: codes 10, 11, 12, 13
// (BM cash) and 50, 51, 52, 53 (coins).
const char* kPriceTexts[8] = {"$0.99", "$2.49", "$3.99", "$5.99", "$0.99", "$2.49", "$3.99", "$6.99"};

// The offline friends. Their ids are letters and digits only, so the gifts popup can name
// their picture files after them.
struct Friend {
    const char* name;
    const char* id;
};
const Friend kFriends[] = {{"Ada", "ada01"}, {"Ben", "ben02"}, {"Cleo", "cleo03"}};
const char* kAnswerMessage = "Here you go: ";

// Runs work on its own thread, each item at its due time. Owned by the installed side and
// joined on uninstall; items still waiting then are dropped.
class Worker {
public:
    Worker() : thread_([this] { run(); }) {}
    ~Worker() { stop(); }

    uint64_t post(int delayMs, std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        uint64_t id = ++lastId_;
        tasks_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), id,
                          std::move(fn)});
        pending_.insert(id);
        wake_.notify_all();
        return id;
    }

    void waitFor(uint64_t id) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return stopping_ || !pending_.count(id); });
    }

    void waitAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return stopping_ || pending_.empty(); });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
            tasks_.clear();
            pending_.clear();
        }
        wake_.notify_all();
        done_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    struct Task {
        std::chrono::steady_clock::time_point due;
        uint64_t id;
        std::function<void()> fn;
    };

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            if (tasks_.empty()) {
                wake_.wait(lock);
                continue;
            }
            // Earliest due first; equal due times keep their order.
            auto next = std::min_element(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.id < b.id;
            });
            if (next->due > std::chrono::steady_clock::now()) {
                // A copy: the list may grow while this waits without the lock.
                const auto due = next->due;
                wake_.wait_until(lock, due);
                continue;
            }
            Task task = std::move(*next);
            tasks_.erase(next);
            lock.unlock();
            task.fn();
            lock.lock();
            pending_.erase(task.id);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<Task> tasks_;
    std::set<uint64_t> pending_;
    uint64_t lastId_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

struct State {
    DesktopJavaSide::Options options;
    std::string dir;  // ends with "/"
    std::mutex fileMutex;

    std::mutex socialMutex;  // the fields below are shared with the worker
    bool loggedIn = false;
    std::vector<DesktopJavaSide::OfflineRequest> inbox;
    int lastRequestNumber = 0;
    size_t nextFriend = 0;

    std::vector<pid_t> browsers;  // started and not yet reaped
    std::unique_ptr<Worker> worker;
};

// Game thread only (install, uninstall and the registered methods all run there).
std::unique_ptr<State> s_state;

double systemEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

long long nowStamp(State& s) { return static_cast<long long>(std::floor(s.options.clock())); }

// A stamp is decimal digits alone; anything else is not one of ours.
bool parseStamp(const std::string& text, long long& out) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string elapsedSince(State& s, const std::string& stamp) {
    long long then = 0;
    if (!parseStamp(stamp, then)) return "0";
    long long now = nowStamp(s);
    // A stamp from the future means the clock was set back: no time has passed.
    return std::to_string(now > then ? now - then : 0);
}

int toInt(const std::string& text) {
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

void appendLine(State& s, const char* file, JsonWriter& line) {
    std::lock_guard<std::mutex> lock(s.fileMutex);
    std::ofstream out(s.dir + file, std::ios::app | std::ios::binary);
    if (!out) {
        eng::logWarning("desktop: cannot write %s%s", s.dir.c_str(), file);
        return;
    }
    out << line.str() << '\n';
}

// Starts a line with the time stamp of the call.
JsonWriter stamped(State& s) {
    JsonWriter w;
    w.beginObject().key("time").value(nowStamp(s));
    return w;
}

void logSocial(State& s, JsonWriter& w) {
    w.endObject();
    appendLine(s, "social.jsonl", w);
}

JsonWriter socialCall(State& s, const char* call) {
    JsonWriter w = stamped(s);
    w.key("call").value(call);
    return w;
}

bool isWebAddress(const std::string& url) {
    auto startsWithNoCase = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

void reapBrowsers(State& s) {
    s.browsers.erase(std::remove_if(s.browsers.begin(), s.browsers.end(),
                                    [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                     s.browsers.end());
}

// The picture the gifts popup shows for a sender: the offline friends have no web address
// to download one from, so the default picture stands in for theirs.
void provideFriendPicture(State& s, const Friend& f) {
    std::error_code ec;
    std::filesystem::path target = s.dir + std::string(f.id) + "_img.png";
    if (std::filesystem::exists(target, ec)) return;
    std::string source = eng::FileUtils::getInstance()->fullPathForFilename(Utility::researchCenterPath +
                                                                            "default_userpic.png");
    if (source.empty()) return;
    std::filesystem::copy_file(source, target, ec);
}

// The requests a player or a test dropped in the data folder (RequestFile.h), skipped lines
// logged. Ids the offline friends already use are left to them.
std::vector<DesktopJavaSide::OfflineRequest> readRequestFile(State& s, const std::set<std::string>& taken) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(s.fileMutex);
        std::ifstream in(s.dir + RequestFile::kFileName, std::ios::binary);
        if (!in) return {};
        // One byte past the limit, so that the reader knows the file was cut.
        text.resize(RequestFile::kMaxBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
    }
    std::vector<RequestFile::Skipped> skipped;
    std::vector<DesktopJavaSide::OfflineRequest> out;
    for (RequestFile::Request& r : RequestFile::parse(text, &skipped)) {
        if (taken.count(r.requestId)) continue;
        DesktopJavaSide::OfflineRequest o;
        o.requestId = r.requestId;
        o.senderName = r.senderId;
        o.senderId = r.senderId;
        o.itemId = r.itemId;
        o.count = r.count;
        o.message = r.message;
        o.kind = r.kind;
        out.push_back(std::move(o));
    }
    for (const RequestFile::Skipped& k : skipped)
        eng::logWarning("desktop: %s line %d skipped: %s", RequestFile::kFileName, k.line, k.reason.c_str());
    return out;
}

// A request answered from the file leaves it, so that it is not delivered again at the next
// start; the file is replaced whole. False when the id is not in the file.
bool removeFromRequestFile(State& s, const std::string& id) {
    std::lock_guard<std::mutex> lock(s.fileMutex);
    const std::string path = s.dir + RequestFile::kFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string rest = RequestFile::without(text, id);
    if (rest.size() == text.size()) return false;
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << rest;
        if (!out.flush()) {
            eng::logWarning("desktop: cannot write %s", part.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) eng::logWarning("desktop: cannot replace %s: %s", path.c_str(), ec.message().c_str());
    return !ec;
}

// Worker thread: hands requests to the game as the Java side does, then asks for the refresh.
void deliver(const std::vector<DesktopJavaSide::OfflineRequest>& requests) {
    for (const auto& r : requests)
        Java_com_velorix_minigame_ShareActivity_addFbRequest(nullptr, nullptr, r.senderName.c_str(), r.count.c_str(),
                                                             r.itemId.c_str(), r.message.c_str(), r.kind.c_str(),
                                                             r.requestId.c_str(), r.senderId.c_str());
    Java_com_velorix_minigame_ShareActivity_showRequests(nullptr, nullptr);
}

int friendDelay(const State& s) {
    return s.options.friendAnswerDelayMs < 0 ? s.options.confirmDelayMs : s.options.friendAnswerDelayMs;
}

// Queues a confirmation; with no delay the caller waits until it has been posted, so the
// game sees it on its next frame.
void confirmLater(State& s, int delayMs, std::function<void()> fn) {
    uint64_t id = s.worker->post(delayMs, std::move(fn));
    if (delayMs <= 0) s.worker->waitFor(id);
}

using Args = std::vector<std::string>;

std::string arg(const Args& a, size_t i) { return i < a.size() ? a[i] : std::string(); }

void registerMethods(State& st) {
    auto* bridge = eng::JavaBridge::getInstance();
    State* s = &st;
    auto reg = [&](const char* name, const char* sig, eng::JavaMethod fn) {
        bridge->registerStaticMethod(kClass, name, sig, std::move(fn));
    };

    reg("getCurrentTime", "()Ljava/lang/String;", [s](const Args&) { return std::to_string(nowStamp(*s)); });
    reg("timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;",
        [s](const Args& a) { return elapsedSince(*s, arg(a, 0)); });

    reg("showNotification", "(Ljava/lang/String;Ljava/lang/String;I)V", [s](const Args& a) {
        JsonWriter w = stamped(*s);
        w.key("title").value(arg(a, 0)).key("text").value(arg(a, 1)).key("delay").value(toInt(arg(a, 2)));
        w.endObject();
        appendLine(*s, "notifications.jsonl", w);
        return std::string();
    });
    reg("sendAnalyticsEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", [s](const Args& a) {
        JsonWriter w = stamped(*s);
        w.key("category").value(arg(a, 0)).key("action").value(arg(a, 1)).key("label").value(arg(a, 2));
        w.endObject();
        appendLine(*s, "analytics.jsonl", w);
        return std::string();
    });
    reg("sendScreenviewEvent", "(Ljava/lang/String;)V", [s](const Args& a) {
        JsonWriter w = stamped(*s);
        w.key("screen").value(arg(a, 0));
        w.endObject();
        appendLine(*s, "screenviews.jsonl", w);
        return std::string();
    });

    reg("openURL", "(Ljava/lang/String;)V", [s](const Args& a) {
        std::string url = arg(a, 0);
        bool opened = false;
        if (s->options.openUrls && isWebAddress(url)) {
            reapBrowsers(*s);
            if (s->options.openBrowser) {
                s->options.openBrowser(url);
                opened = true;
            } else {
                opened = DesktopJavaSide::spawnBrowser(url);
            }
        }
        eng::log("openURL: %s%s", url.c_str(), opened ? "" : " (not opened)");
        JsonWriter w = socialCall(*s, "openURL");
        w.key("url").value(url).key("opened").value(opened);
        logSocial(*s, w);
        return std::string();
    });

    for (const char* name : {"rateApp", "tweetThis", "showShare", "checkTapPoints"}) {
        // checkTapPoints: there are no reward points to collect offline.
        reg(name, "()V", [s, name](const Args&) {
            JsonWriter w = socialCall(*s, name);
            logSocial(*s, w);
            return std::string();
        });
    }

    // Log-in always succeeds offline. The real side then fetches the requests waiting for
    // the player and hands each to the game before asking for the refresh; so does this one.
    reg("LoginFB", "(Ljava/lang/String;)V", [s](const Args& a) {
        JsonWriter w = socialCall(*s, "LoginFB");
        w.key("screen").value(arg(a, 0));
        logSocial(*s, w);
        std::vector<DesktopJavaSide::OfflineRequest> waiting;
        {
            std::lock_guard<std::mutex> lock(s->socialMutex);
            s->loggedIn = true;
            waiting = s->inbox;
        }
        std::set<std::string> taken;
        for (const auto& r : waiting) taken.insert(r.requestId);
        for (auto& r : readRequestFile(*s, taken)) waiting.push_back(std::move(r));
        confirmLater(*s, s->options.confirmDelayMs, [waiting] { deliver(waiting); });
        return std::string();
    });

    // An ask ("2") is answered by the next offline friend in turn with a gift of what was
    // asked for, after the friend delay. The gift waits in the inbox until deleted, and
    // reaches the game at once when the player is logged in, or at the next log-in.
    reg("sendRequest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [s](const Args& a) {
            std::string count = arg(a, 1), itemId = arg(a, 2), kind = arg(a, 3);
            JsonWriter w = socialCall(*s, "sendRequest");
            w.key("message").value(arg(a, 0)).key("count").value(count).key("itemId").value(itemId).key("kind").value(
                kind);
            logSocial(*s, w);
            if (kind != "2") return std::string();  // a gift to friends: nothing comes back
            const Friend* f;
            {
                std::lock_guard<std::mutex> lock(s->socialMutex);
                f = &kFriends[s->nextFriend++ % std::size(kFriends)];
            }
            provideFriendPicture(*s, *f);
            confirmLater(*s, friendDelay(*s), [s, f, count, itemId] {
                DesktopJavaSide::OfflineRequest gift;
                bool loggedIn;
                {
                    std::lock_guard<std::mutex> lock(s->socialMutex);
                    gift.requestId = "offline-" + std::to_string(++s->lastRequestNumber);
                    gift.senderName = f->name;
                    gift.senderId = f->id;
                    gift.itemId = itemId;
                    gift.count = count;
                    gift.message = kAnswerMessage;
                    gift.kind = "1";
                    s->inbox.push_back(gift);
                    loggedIn = s->loggedIn;
                }
                if (loggedIn) deliver({gift});
            });
            return std::string();
        });

    reg("deleteRequest", "(Ljava/lang/String;)V", [s](const Args& a) {
        std::string id = arg(a, 0);
        bool found;
        {
            std::lock_guard<std::mutex> lock(s->socialMutex);
            auto it = std::find_if(s->inbox.begin(), s->inbox.end(),
                                   [&](const DesktopJavaSide::OfflineRequest& r) { return r.requestId == id; });
            found = it != s->inbox.end();
            if (found) s->inbox.erase(it);
        }
        if (!found) found = removeFromRequestFile(*s, id);
        JsonWriter w = socialCall(*s, "deleteRequest");
        w.key("requestId").value(id).key("found").value(found);
        logSocial(*s, w);
        return std::string();
    });

    // The reward video always plays to the end offline and rewards 2 BM cash.
    reg("watchVideo", "()V", [s](const Args&) {
        JsonWriter w = socialCall(*s, "watchVideo");
        logSocial(*s, w);
        confirmLater(*s, s->options.confirmDelayMs, [] {
            eng::log("desktop video: reward confirmed");
            Java_com_velorix_minigame_MiniGame_giveCash(nullptr, nullptr, 2);
        });
        return std::string();
    });

    // The desktop store sells everything it is asked for.
    reg("onBuyBankMoneyClicked", "(I)V", [s](const Args& a) {
        int code = toInt(arg(a, 0));
        JsonWriter w = socialCall(*s, "onBuyBankMoneyClicked");
        w.key("code").value(code);
        logSocial(*s, w);
        confirmLater(*s, s->options.confirmDelayMs, [code] {
            eng::log("desktop store: purchase %d confirmed", code);
            Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, code);
        });
        return std::string();
    });
}

}  // namespace

void DesktopJavaSide::install(const Options& options) {
    uninstall();
    auto st = std::make_unique<State>();
    st->options = options;
    if (!st->options.clock) st->options.clock = systemEpoch;
    st->dir = options.dataDir.empty() ? eng::FileUtils::getInstance()->getWritablePath() : options.dataDir;
    if (!st->dir.empty() && st->dir.back() != '/') st->dir += '/';
    std::error_code ec;
    if (!st->dir.empty()) std::filesystem::create_directories(st->dir, ec);
    st->worker = std::make_unique<Worker>();
    registerMethods(*st);
    s_state = std::move(st);

    // The store reports its prices once it has started, from its own thread.
    confirmLater(*s_state, s_state->options.confirmDelayMs, [] {
        const char* const* p = kPriceTexts;
        Java_com_velorix_minigame_MiniGame_sendAllProductValues(nullptr, nullptr, p[0], p[1], p[2], p[3], p[4], p[5],
                                                                p[6], p[7]);
    });
}

void DesktopJavaSide::uninstall() {
    if (!s_state) return;
    s_state->worker->stop();
    eng::JavaBridge::getInstance()->clear();
    reapBrowsers(*s_state);  // browsers still running are left to the system
    s_state.reset();
}

bool DesktopJavaSide::isInstalled() { return s_state != nullptr; }

void DesktopJavaSide::waitForPending() {
    if (s_state) s_state->worker->waitAll();
}

bool DesktopJavaSide::isLoggedIn() {
    if (!s_state) return false;
    std::lock_guard<std::mutex> lock(s_state->socialMutex);
    return s_state->loggedIn;
}

std::vector<DesktopJavaSide::OfflineRequest> DesktopJavaSide::receivedRequests() {
    if (!s_state) return {};
    std::lock_guard<std::mutex> lock(s_state->socialMutex);
    return s_state->inbox;
}

bool DesktopJavaSide::spawnBrowser(const std::string& url) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        eng::logWarning("desktop: could not start xdg-open (error %d)", rc);
        return false;
    }
    if (s_state) s_state->browsers.push_back(pid);
    return true;
}
