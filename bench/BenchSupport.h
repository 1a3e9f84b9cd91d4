#pragma once
// What the game's benchmarks share: where the built assets are, plain SQLite to write their
// saves with, the game's objects made and dropped the way the game makes them, the Java
// side's clock, and a reporter that keeps each run's time for the summary lines.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/MainClass.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/JavaBridge.h"
#include "eng/Log.h"
#include "persistence/CoreXMLParser.h"
#include "platform/FacebookInterface.h"

#ifndef SMOKESTACK_ASSET_DIR_DEFAULT
#define SMOKESTACK_ASSET_DIR_DEFAULT ""
#endif

namespace bench {

inline std::string assetDir() {
    const char* env = std::getenv("SMOKESTACK_ASSET_DIR");
    return env && *env ? env : SMOKESTACK_ASSET_DIR_DEFAULT;
}

// Runs `sql`; on failure `error` says what and where.
inline bool exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* err = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok) error = std::string(err ? err : "?") + " in " + sql.substr(0, 100);
    sqlite3_free(err);
    return ok;
}

// The first column of every row `sql` returns.
inline std::vector<std::string> column(sqlite3* db, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// The game's objects as the game composes them, without the clouds; the notice layer now.
inline void makeGameObjects(bool withMap = true) {
    MainClass* m = MainClass::getInstance();
    eng::Director::getInstance()->runWithScene(m);
    GameComposition parts;
    parts.world = withMap;
    parts.clouds = false;
    parts.notices = true;
    m->composeGame(parts);
}

inline void dropGameObjects() {
    if (MainClass::hasInstance()) {
        eng::Director::getInstance()->runWithScene(nullptr);
        MainClass::destroyInstance();
    }
    CoreXMLParser::destroyInstance();
}

// The Java side's clock stands at `now`; a stamp's elapsed time is counted from it when
// `countElapsed`, else every stamp is now.
inline void setClock(long long now, bool countElapsed) {
    auto* bridge = eng::JavaBridge::getInstance();
    bridge->registerStaticMethod(FBJavaLoginClassName, "getCurrentTime", "()Ljava/lang/String;",
                                 [now](const std::vector<std::string>&) { return std::to_string(now); });
    bridge->registerStaticMethod(FBJavaLoginClassName, "timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;",
                                 [now, countElapsed](const std::vector<std::string>& a) {
                                     const long long stamp = a.empty() ? 0 : std::atoll(a[0].c_str());
                                     const bool counts = countElapsed && stamp > 0 && now > stamp;
                                     return std::to_string(counts ? now - stamp : 0);
                                 });
}

// A headless director at the game's design size and frame rate, the game's log lines dropped
// (they would drown the report), and the Java side's clock at `now`.
inline void startHeadless(long long now, bool countElapsed) {
    eng::setLogSink([](const std::string&) {});
    eng::Director::getInstance()->setBackend(eng::createHeadlessBackend());
    eng::Director::getInstance()->setDesignResolutionSize(1280, 720);
    eng::Director::getInstance()->setAnimationInterval(1.0 / 60);
    setClock(now, countElapsed);
}

// Keeps each run's time, so that the summary can set one beside another.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The run's time in its own unit, or -1 when it did not run.
    double of(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace bench
