/*
 * Finds files by trying an ordered list of folders, and reads or writes them whole as bytes
 * through one shared instance. Lookup, existence checks and reads all go through
 * fullPathForFilename, so they agree on which file a name means. Writing takes a full path and
 * ignores the search list.
 */
#include "eng/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "eng/Log.h"

namespace fs = std::filesystem;

namespace eng {

namespace {
// "data" becomes "data/", so callers can append a name directly. An empty string stays empty
// instead of turning into the root folder.
std::string asFolder(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool isRegularFile(const std::string& p) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path count as false instead of
    // throwing.
    return fs::is_regular_file(p, ec);
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    search_.clear();
    // Counted here as well as in addSearchPath, so even an empty list changes the version; two
    // non-empty paths raise it by three.
    ++searchVersion_;
    for (auto& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& path) {
    if (path.empty()) return;
    search_.push_back(asFolder(path));
    ++searchVersion_;
}

std::string FileUtils::fullPathForFilename(const std::string& file) const {
    if (file.empty()) return "";
    // An absolute path is checked as it stands and never combined with a search folder.
    if (file.front() == '/') return isRegularFile(file) ? file : "";
    // The first match wins, so folders added earlier shadow later ones.
    for (auto& dir : search_) {
        std::string candidate = dir + file;
        if (isRegularFile(candidate)) return candidate;
    }
    if (isRegularFile(file)) return file;  // relative to the working folder
    return "";
}

bool FileUtils::isFileExist(const std::string& file) const { return !fullPathForFilename(file).empty(); }

std::string FileUtils::getDataFromFile(const std::string& file, bool* ok) const {
    // Set up front so every early return reports failure. An empty file also returns an empty
    // string, but with ok true.
    if (ok) *ok = false;
    std::string full = fullPathForFilename(file);
    if (full.empty()) return {};
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    if (!in) return {};
    // The size it has now in one read (the shipped database is read at every start); then
    // whatever it has beyond that, should it have grown meanwhile.
    std::string data;
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        in.read(&data[0], size);
        // Trims to what was really read: if 100 bytes were expected and 80 arrived, the 20 filler
        // bytes go.
        data.resize(static_cast<size_t>(in.gcount()));
    }
    // Tested before clear(), which would erase the error state.
    if (in.bad()) return {};
    in.clear();
    data.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    if (ok) *ok = true;
    return data;
}

void FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        writable_.clear();
        return;
    }
    writable_ = asFolder(dir);
    std::error_code ec;
    fs::create_directories(writable_, ec);
    if (ec) logError("could not create writable folder %s: %s", writable_.c_str(), ec.message().c_str());
}

bool FileUtils::writeFile(const std::string& fullPath, const std::string& data) const {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), std::streamsize(data.size()));
    // Closing flushes the buffer, so a late write error shows up in fail() only after this.
    out.close();
    return !out.fail();
}

}  // namespace eng
