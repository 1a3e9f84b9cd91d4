// The desktop's requests file (desktop/RequestFile.h) through RequestFile::parse, and the
// removal of an answered request through RequestFile::without. Whatever the bytes, every request
// read must be of the shape the game is promised, and a request removed must not come back.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "RequestFile.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool plainText(const std::string& s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return RequestFile::isValidUtf8(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<RequestFile::Skipped> skipped;
    const auto requests = RequestFile::parse(text, &skipped);
    require(requests.size() <= RequestFile::kMaxRequests);
    std::set<std::string> ids;
    for (const auto& r : requests) {
        require(ids.insert(r.requestId).second);
        require(!r.requestId.empty() && r.requestId.size() <= 64);
        for (unsigned char c : r.requestId) require(std::isalnum(c) || c == '-' || c == '_');
        require(r.kind == "1" || r.kind == "2");
        require(!r.count.empty() && r.count.size() <= 9);
        for (unsigned char c : r.count) require(c >= '0' && c <= '9');
        require(!r.itemId.empty() && r.itemId.find('\t') == std::string::npos);
        for (const std::string* f : {&r.itemId, &r.senderId, &r.message}) require(plainText(*f));
    }
    for (const auto& k : skipped) require(k.line > 0 && !k.reason.empty());
    if (!requests.empty()) {
        const std::string& gone = requests.front().requestId;
        const std::string rest = RequestFile::without(text, gone);
        require(rest.size() < text.size());
        for (const auto& r : RequestFile::parse(rest)) require(r.requestId != gone);
    }
    return 0;
}
