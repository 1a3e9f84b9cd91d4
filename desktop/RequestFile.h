#pragma once
// The desktop's inbox of friends' requests: "requests.txt" in the data folder, one request a
// line, fields separated by tabs:
//
//   id <TAB> kind <TAB> itemId <TAB> count <TAB> senderId <TAB> message
//
// id: letters, digits, "-" and "_" (at most 64); kind: 1 gift, 2 ask; count: decimal digits;
// message: the rest of the line (tabs included). Blank lines and lines starting with "#" are
// comments. The file comes from outside: a line that does not fit (a field missing or too
// long, text that is not UTF-8, control characters, an id seen before) is skipped with a
// reason, a last line without its newline may still be being written and is skipped too,
// and only the first kMaxBytes of the file and kMaxRequests requests are read. Whether the
// item and count are acceptable is for the game to say.
#include <string>
#include <vector>

namespace RequestFile {

constexpr size_t kMaxBytes = 1u << 20;
constexpr size_t kMaxLineBytes = 2048;
constexpr size_t kMaxRequests = 200;
constexpr const char* kFileName = "requests.txt";

struct Request {
    std::string requestId, kind, itemId, count, senderId, message;
};

struct Skipped {
    int line = 0;  // 1-based
    std::string reason;
};

// Reads the requests of the text; what it skipped goes to `skipped` when given.
std::vector<Request> parse(const std::string& text, std::vector<Skipped>* skipped = nullptr);

// The text without the lines of the request `requestId` (every other line kept as it was).
std::string without(const std::string& text, const std::string& requestId);

bool isValidUtf8(const std::string& s);

}  // namespace RequestFile
