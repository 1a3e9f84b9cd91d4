#pragma once
// Fetching a file by address, off the game thread. The answer comes back on the game thread
// (through the scheduler's performInGameThread), so a callback may touch nodes and state.
// The transport stays behind this interface: tests put a fake in its place.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct HttpResponse {
    std::string url;
    std::string tag;       // handed back as given to get()
    bool succeeded = false;
    long status = 0;       // the HTTP status (0 for file addresses and transport failures)
    std::string body;
    std::string error;     // why it failed; empty on success
    bool notFound = false; // failed because there is nothing at the address (404, no such file)
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
public:
    // Bodies larger than this fail rather than fill the memory.
    static constexpr size_t kMaxBodyBytes = 4u << 20;

    virtual ~HttpClient();
    // Starts a GET of `url`; `done` runs later on the game thread with the answer, or not at
    // all when the client is replaced or goes first.
    virtual void get(const std::string& url, const std::string& tag, HttpCallback done) = 0;

    // The client the game uses: the default one unless a test put another in its place.
    static HttpClient* getInstance();
    // Replaces the process's client (null: back to the default on the next getInstance()).
    // The one replaced finishes or drops its running requests first.
    static void setInstance(std::shared_ptr<HttpClient> client);
};

// A client on its own worker thread: http and https addresses, file addresses ("file:///path"),
// and plain paths (no "scheme://"), which are read from the disk without the network.
// Redirects go to http or https only.
// With waitForAnswers, get() returns only once the answer has been posted, so that it arrives
// on the next frame however fast frames run (scripted headless runs).
std::shared_ptr<HttpClient> createDefaultHttpClient(bool waitForAnswers = false);

// Decodes a picture (its format recognised from the data) and writes it as a PNG without an
// alpha channel; the file appears whole or not at all. False with the reason in `error`.
bool savePictureAsPng(const std::string& data, const std::string& path, std::string& error);

}  // namespace eng
