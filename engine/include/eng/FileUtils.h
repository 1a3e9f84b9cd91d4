#pragma once
// Asset lookup and the writable folder.
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Folders searched in order for a relative asset path.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return search_; }
    // Changes whenever the search paths do: what was found under the old ones may not be
    // what a name means now.
    unsigned searchPathsVersion() const { return searchVersion_; }
    // Full path of an existing asset, or "" when none (absolute paths pass through if they exist).
    std::string fullPathForFilename(const std::string& file) const;
    bool isFileExist(const std::string& file) const;
    // Whole file; empty with ok=false when it can't be read.
    std::string getDataFromFile(const std::string& file, bool* ok = nullptr) const;
    // Ends with "/". Created when missing.
    std::string getWritablePath() const { return writable_; }
    void setWritablePath(const std::string& dir);
    bool writeFile(const std::string& fullPath, const std::string& data) const;

private:
    std::vector<std::string> search_;
    std::string writable_;
    unsigned searchVersion_ = 0;
};

}  // namespace eng
