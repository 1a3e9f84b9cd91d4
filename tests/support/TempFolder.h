#pragma once
// Scratch folders for tests: each test gets a new empty one, so that no two tests (nor two
// runs side by side) see each other's files.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "AssetFixtures.h"

namespace testdirs {

// A new empty folder "/tmp/<prefix>-XXXXXX" (no trailing slash); throws when none can be made.
inline std::string makeTempFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    return pattern;
}

// Removes the folder and all it holds; one already gone is no error.
inline void removeFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// A scratch folder for as long as the object lives.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "smokestack-test") : path_(makeTempFolder(prefix)) {}
    ~TempFolder() { removeFolder(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // A text file at `rel` inside, its folders made as needed.
    void write(const std::string& rel, const std::string& text) const { fixtures::writeBytes(path_ + "/" + rel, text); }

private:
    std::string path_;
};

}  // namespace testdirs
