/*
 * Turns the text of the requests file into Request records and takes answered requests out of that
 * text again. Both parse and without walk the text through eachLine, which tells them whether a
 * line ended in a newline. parse then puts each candidate line through check, which fills the
 * record by way of split and gives a reason when a field breaks a rule. The functions work on
 * strings alone, so reading and writing the file is up to the caller.
 */
#include "RequestFile.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace RequestFile {

namespace {

bool isId(const std::string& s) {
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_';
           });
}

// The cap on the length also bounds the value: the 9 digits allowed for a count reach 999999999 at
// most, which fits a 32-bit int.
bool isDigits(const std::string& s, size_t most) {
    return !s.empty() && s.size() <= most &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Tabs pass because they separate the fields. eachLine has already taken off one trailing carriage
// return, so one anywhere else in the line is refused here.
bool hasControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

// Splits at the first five tabs; the message keeps any tab after them.
bool split(const std::string& line, Request& r) {
    // The order must match the order of the columns in the file.
    std::string* fields[] = {&r.requestId, &r.kind, &r.itemId, &r.count, &r.senderId};
    size_t at = 0;
    for (std::string* f : fields) {
        const size_t tab = line.find('\t', at);
        if (tab == std::string::npos) return false;
        *f = line.substr(at, tab - at);
        at = tab + 1;
    }
    r.message = line.substr(at);
    return true;
}

// Why the line is no request, or "" when it is one.
std::string check(const std::string& line, Request& r) {
    // The order matters: split fills r, so the field checks have to come after it. Lengths are in
    // bytes, so a message of two-byte letters may hold 100 of them.
    if (line.size() > kMaxLineBytes) return "line too long";
    if (!isValidUtf8(line)) return "not UTF-8";
    if (hasControl(line)) return "control characters";
    if (!split(line, r)) return "fewer than six fields";
    if (!isId(r.requestId)) return "bad id";
    if (r.kind != "1" && r.kind != "2") return "kind is not 1 or 2";
    if (r.itemId.empty() || r.itemId.size() > 64 || r.itemId.find('\t') != std::string::npos) return "bad item id";
    if (!isDigits(r.count, 9)) return "count is not a number";
    if (r.senderId.size() > 64) return "sender id too long";
    if (r.message.size() > 200) return "message too long";
    return "";
}

// Calls fn with the 1-based line number, the line without its ending, and whether a newline closed
// it. "a\nb" gives (1, "a", true) and (2, "b", false); a newline at the very end does not produce
// an extra empty line.
template <class Fn>
void eachLine(const std::string& text, Fn fn) {
    size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        ++number;
        const bool complete = end != std::string::npos;
        std::string line = text.substr(at, complete ? end - at : std::string::npos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        fn(number, line, complete);
        if (!complete) break;
        at = end + 1;
    }
}

}  // namespace

bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned min, cp;
        // n is the number of continuation bytes and min the smallest code point that needs this
        // length. For C3 A9, n is 1 and cp starts as 3; the loop makes it 3 * 64 + 41 = 233.
        if ((c & 0xE0) == 0xC0) n = 1, min = 0x80, cp = c & 0x1Fu;
        else if ((c & 0xF0) == 0xE0) n = 2, min = 0x800, cp = c & 0x0Fu;
        else if ((c & 0xF8) == 0xF0) n = 3, min = 0x10000, cp = c & 0x07u;
        else return false;
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms (C0 80 would decode to 0, below its min of 0x80), surrogates, and
        // values past the end of Unicode.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::vector<Request> parse(const std::string& whole, std::vector<Skipped>* skipped) {
    std::vector<Request> out;
    std::set<std::string> seen;
    auto skip = [&](int line, const std::string& why) {
        if (skipped) skipped->push_back({line, why});
    };
    const bool cut = whole.size() > kMaxBytes;
    const std::string text = cut ? whole.substr(0, kMaxBytes) : whole;
    eachLine(text, [&](int number, const std::string& line, bool complete) {
        if (!complete) {
            // The end of a cut file, or a line still being written.
            if (!line.empty()) skip(number, cut ? "past the end of what is read" : "no newline at the end");
            return;
        }
        if (line.empty() || line[0] == '#') return;
        if (out.size() >= kMaxRequests) {
            skip(number, "too many requests");
            return;
        }
        Request r;
        std::string why = check(line, r);
        // The id is recorded only when the line passed check, so a malformed line does not block a
        // later good one with the same id.
        if (why.empty() && !seen.insert(r.requestId).second) why = "id seen before";
        if (!why.empty()) {
            skip(number, why);
            return;
        }
        out.push_back(std::move(r));
    });
    return out;
}

std::string without(const std::string& text, const std::string& requestId) {
    std::string out;
    eachLine(text, [&](int, const std::string& line, bool complete) {
        Request r;
        // Uses split rather than check, so every complete line with this id goes, including
        // duplicates that parse skipped; otherwise such a duplicate would be accepted at the next
        // reading. An unfinished last line stays, and gets no newline added.
        const bool isIt = complete && !line.empty() && line[0] != '#' && split(line, r) && r.requestId == requestId;
        if (isIt) return;
        out += line;
        if (complete) out += '\n';
    });
    return out;
}

}  // namespace RequestFile
