#pragma once
// Databases for tests, made from the schema the game ships (content/db/schema.sql), so that a
// test never passes on a table the game does not have.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef SMOKESTACK_TEST_SOURCE_DIR
#define SMOKESTACK_TEST_SOURCE_DIR "."
#endif

namespace testdb {

inline std::string schemaPath() {
    const char* src = std::getenv("SMOKESTACK_SOURCE_DIR");
    return std::string(src && *src ? src : SMOKESTACK_TEST_SOURCE_DIR) + "/content/db/schema.sql";
}

// Every CREATE TABLE of the shipped database; empty when the file cannot be read.
inline const std::string& schemaSql() {
    static const std::string text = [] {
        std::ifstream in(schemaPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return text;
}

// A new database at `path` (whatever was there goes) with every table of the shipped schema,
// then `extraSql` run on it (rows, or tables a test adds).
[[nodiscard]] inline ::testing::AssertionResult makeDatabase(const std::string& path, const std::string& extraSql = "") {
    if (schemaSql().empty()) return ::testing::AssertionFailure() << "no schema at " << schemaPath();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + "-journal", ec);
    if (std::filesystem::path(path).has_parent_path())
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return ::testing::AssertionFailure() << "cannot create " << path << ": " << message;
    }
    for (const std::string* sql : {&schemaSql(), &extraSql}) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql->c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string message = err ? err : "";
            sqlite3_free(err);
            sqlite3_close(db);
            return ::testing::AssertionFailure() << message << "\nin: " << (sql == &extraSql ? *sql : schemaPath());
        }
    }
    sqlite3_close(db);
    return ::testing::AssertionSuccess();
}

}  // namespace testdb
