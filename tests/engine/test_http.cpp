// The engine's HTTP client against files on this machine (file addresses and plain paths, the
// desktop's default for friends' pictures), the game-thread hand-off of its answers, and the
// picture conversion that stores what it fetched.
#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <unistd.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "../support/TempFolder.h"
#include "SceneFixture.h"
#include "eng/Http.h"

namespace {

// Drives the default HTTP client and the picture converter from a running scene fixture. fetch()
// makes one request and pumps frames until the callback fills an optional, so tests can read an
// answer as a return value; an empty optional means none came. LocalServer gives canned replies
// over a loopback socket on its own thread, while the file tests read what they wrote to the
// temporary folder. The last two tests use no client and hand picture bytes straight to
// savePictureAsPng(), then look at what is on disk.
class HttpTest : public SceneFixture {
protected:
    // The thread that runs SetUp() also runs the test body and so calls frames(); its id is what
    // the callbacks are compared with.
    void SetUp() override {
        SceneFixture::SetUp();
        gameThread = std::this_thread::get_id();
    }
    // Fetches through the real client; the answer must come on the game thread.
    std::optional<eng::HttpResponse> fetch(const std::string& url) {
        auto client = eng::createDefaultHttpClient();
        std::optional<eng::HttpResponse> got;
        client->get(url, "the-tag", [&](const eng::HttpResponse& r) {
            EXPECT_EQ(std::this_thread::get_id(), gameThread);
            got = r;
        });
        // At most 600 rounds of one frame and a 5 ms sleep, so an unanswered request is given up
        // after about 3 seconds at the earliest. The frame comes first because answers are
        // delivered inside it, and the second look at got skips the sleep once one is in.
        for (int i = 0; i < 600 && !got; ++i) {
            frames(1);
            if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got;
    }

    testdirs::TempFolder folder;
    std::thread::id gameThread;
};

TEST_F(HttpTest, LocalFilesComeBackWholeByFileAddressAndByPlainPath) {
    std::string bytes;
    // 7 and 256 share no factor, so i * 7 % 256 runs through all 256 byte values, with a NUL at i
    // = 0, 256, 512 and so on. A body handled as a C string would be cut at its very first byte.
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 256);  // past one read buffer, with NULs
    fixtures::writeBytes(folder.path() + "/pic.png", bytes);
    for (const std::string& url : {"file://" + folder.path() + "/pic.png", folder.path() + "/pic.png"}) {
        auto r = fetch(url);
        ASSERT_TRUE(r.has_value()) << url;
        EXPECT_TRUE(r->succeeded) << url << ": " << r->error;
        EXPECT_EQ(r->body, bytes) << url;
        EXPECT_EQ(r->tag, "the-tag");
        EXPECT_EQ(r->url, url);
    }
}

TEST_F(HttpTest, FailuresSayWhyAndTellAMissingFileFromOtherFaults) {
    struct Case {
        std::string url;
        bool notFound;
    };
    // One byte over the limit, the smallest file that must be refused. The empty body expected
    // below means that no cut-off part of it is handed on.
    fixtures::writeBytes(folder.path() + "/big.bin", std::string(eng::HttpClient::kMaxBodyBytes + 1, 'x'));
    const Case cases[] = {
        {"file://" + folder.path() + "/none.png", true},
        {folder.path() + "/none.png", true},
        {folder.path() + "/big.bin", false},
        {"file://" + folder.path() + "/big.bin", false},
        // Only http, https and file: anything else is refused before a connection.
        {"gopher://127.0.0.1/x", false},
        {"dict://127.0.0.1/x", false},
    };
    for (const Case& c : cases) {
        auto r = fetch(c.url);
        ASSERT_TRUE(r.has_value()) << c.url;
        EXPECT_FALSE(r->succeeded) << c.url;
        EXPECT_FALSE(r->error.empty()) << c.url;
        EXPECT_TRUE(r->body.empty()) << c.url;
        EXPECT_EQ(r->notFound, c.notFound) << c.url << ": " << r->error;
    }
}

TEST_F(HttpTest, AClientThatWaitsForItsAnswersHasEachOnTheNextFrame) {
    fixtures::writeBytes(folder.path() + "/a.png", "abc");
    // With true, the answer must already be queued when get() returns: there is no polling here as
    // in fetch(), just a single frame.
    auto client = eng::createDefaultHttpClient(true);
    std::vector<std::string> bodies;
    for (int i = 0; i < 5; ++i)
        client->get(folder.path() + "/a.png", "t", [&](const eng::HttpResponse& r) { bodies.push_back(r.body); });
    EXPECT_TRUE(bodies.empty());  // posted, not run
    frames(1);
    EXPECT_EQ(bodies, std::vector<std::string>(5, "abc"));
}

TEST_F(HttpTest, NothingArrivesOnceTheClientHasGone) {
    fixtures::writeBytes(folder.path() + "/a.png", "abc");
    // Outside the block because the callbacks refer to it and can still run after the client is
    // destroyed.
    int answers = 0;
    {
        auto client = eng::createDefaultHttpClient();
        // Many requests at once, so that the client may be destroyed while some are still
        // unanswered.
        for (int i = 0; i < 50; ++i)
            client->get(folder.path() + "/a.png", "t", [&](const eng::HttpResponse&) { ++answers; });
    }
    // Answers run only in a frame, on the game thread: none yet, and what was posted before the
    // client went is all there will be.
    EXPECT_EQ(answers, 0);
    frames(1);
    // How many were posted in time depends on the machine, so 0 to 50 are all right; what counts
    // is that the number no longer grows.
    const int posted = answers;
    EXPECT_LE(posted, 50);
    // Time for a late answer to be posted, which the next three frames would then deliver and
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    frames(3);
    EXPECT_EQ(answers, posted);
}

// A one-connection-at-a-time HTTP server on 127.0.0.1 for the client's http side: fixed answers
// by path, each connection answered whole and closed.
class LocalServer {
public:
    // Binds to port 0 so that the system picks a free port, then reads the number back with
    // getsockname(). If a socket call fails, port_ stays 0 and no thread starts, which is why the
    // test asserts port() > 0 before fetching.
    explicit LocalServer(std::map<std::string, std::string> answers) : answers_(std::move(answers)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) return;
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        // Started last, because serve() reads fd_ and answers_ without a lock; neither is written
        // after this.
        thread_ = std::thread([this] { serve(); });
    }
    // serve() sits in accept() until a connection comes, so the socket is shut down before the
    // join, which would otherwise wait for ever. The thread is not joinable when the constructor
    // gave up early.
    ~LocalServer() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void serve() {
        while (!stopping_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string request;
            char buf[1024];
            // The request head may come in several pieces. Searching all that has been gathered
            // finds the blank line even when it is split between two reads, and a GET has no body
            // to wait for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(c, buf, sizeof buf, 0);
                if (got <= 0) break;
                request.append(buf, static_cast<size_t>(got));
            }
            // Takes the path out of the request line: in "GET /gone.png HTTP/1.1" the spaces are
            // at 3 and 13, so substr(4, 9) gives "/gone.png". Without a space the path is looked
            // up as empty.
            const size_t sp = request.find(' '), sp2 = request.find(' ', sp + 1);
            const std::string path = sp == std::string::npos ? "" : request.substr(sp + 1, sp2 - sp - 1);
            auto it = answers_.find(path);
            // A path not in the table gets a bare 404, so /nothing.png needs no entry.
            // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process
            // with SIGPIPE.
            const std::string reply = it != answers_.end() ? it->second
                                                           : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    std::map<std::string, std::string> answers_;
    int fd_ = -1, port_ = 0;
    // Written by the destructor and read on the server's thread, hence atomic.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

std::string ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(HttpTest, OverHttpABodyComesBackAndRefusalsAreTold) {
    // The file really exists, so when /sneaky.png fails it is not because the redirect's target
    // was missing.
    const std::string secret = folder.path() + "/secret.txt";
    fixtures::writeBytes(secret, "not for the network");
    // The length 12 has to be given: the literal holds a NUL, and a string made from the bare
    // pointer would stop after 4 bytes.
    LocalServer server({
        {"/ada01.png", ok(std::string("\x89PNG\0picture", 12))},
        {"/gone.png", "HTTP/1.1 410 Gone\r\nContent-Length: 0\r\n\r\n"},
        {"/broken.png", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"},
        // A redirect to a file on this machine must not be followed.
        {"/sneaky.png", "HTTP/1.1 302 Found\r\nLocation: file://" + secret + "\r\nContent-Length: 0\r\n\r\n"},
        {"/moved.png", "HTTP/1.1 301 Moved\r\nLocation: /ada01.png\r\nContent-Length: 0\r\n\r\n"},
    });
    ASSERT_GT(server.port(), 0);
    ::setenv("no_proxy", "127.0.0.1", 1);  // a proxy of the machine's must not stand between
    auto r = fetch(server.url("/ada01.png"));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->succeeded) << r->error;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, std::string("\x89PNG\0picture", 12));

    r = fetch(server.url("/moved.png"));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->succeeded) << r->error;
    // 12 is the size of the body at /ada01.png; the 301 itself has none, so the relative redirect
    // was followed.
    EXPECT_EQ(r->body.size(), 12u);

    struct Case {
        const char* path;
        bool notFound;
    };
    // 404 and 410 both count as not found; a server fault and a refused redirect do not.
    for (const Case& c : {Case{"/nothing.png", true}, Case{"/gone.png", true}, Case{"/broken.png", false},
                          Case{"/sneaky.png", false}}) {
        r = fetch(server.url(c.path));
        ASSERT_TRUE(r.has_value()) << c.path;
        EXPECT_FALSE(r->succeeded) << c.path;
        EXPECT_EQ(r->notFound, c.notFound) << c.path << ": " << r->error;
        EXPECT_EQ(r->body.find("not for the network"), std::string::npos) << c.path;
    }
}

// ---------------------------------------------------------------------------------------
// Storing a fetched picture

SDL_Surface* load(const std::string& path) { return IMG_Load(path.c_str()); }

TEST_F(HttpTest, APictureIsStoredAsAPngWithoutAlphaItsClearPartsWhite) {
    const std::string source = folder.path() + "/in.png";
    // The right two columns are black with no alpha. If the alpha were just dropped, pixel (3, 1)
    // would read 0, 0, 0 and not white.
    fixtures::writePng(source, 4, 2, [](int x, int) { return x < 2 ? fixtures::argb(200, 10, 20) : fixtures::argb(0, 0, 0, 0); });
    std::ifstream in(source, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string out = folder.path() + "/out_img.png";
    std::string error;
    ASSERT_TRUE(eng::savePictureAsPng(data, out, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    SDL_Surface* s = load(out);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 4);
    EXPECT_EQ(s->h, 2);
    EXPECT_EQ(s->format->Amask, 0u);
    // Rows are pitch bytes apart, which can be more than the width times the pixel size. A pixel
    // may be 3 bytes, so it is copied into a zeroed Uint32 before SDL_GetRGB() sorts out the
    // channels by the surface's format.
    auto pixel = [&](int x, int y) {
        Uint8 r, g, b;
        Uint32 v = 0;
        std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{200, 10, 20}));
    EXPECT_EQ(pixel(3, 1), (std::array<int, 3>{255, 255, 255}));
    SDL_FreeSurface(s);
}

TEST_F(HttpTest, WhatIsNoPictureOrTooLargeIsRefusedAndWritesNoFile) {
    const std::string big = folder.path() + "/big.png";
    fixtures::writePng(big, 2100, 4, fixtures::argb(1, 2, 3));
    std::ifstream in(big, std::ios::binary);
    const std::string bigData((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 60 bytes keep the PNG signature (8) and the header chunk (25) but not the whole picture, so
    // the data starts like a PNG and cannot be decoded in full. The last case is a complete PNG,
    // refused for its 2100 pixel width.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "<html>not found</html>"},
        {"a cut PNG", bigData.substr(0, 60)},
        {"too wide", bigData},
    };
    for (const auto& [what, data] : cases) {
        const std::string out = folder.path() + "/x_img.png";
        std::string error;
        EXPECT_FALSE(eng::savePictureAsPng(data, out, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_FALSE(std::filesystem::exists(out)) << what;
        EXPECT_FALSE(std::filesystem::exists(out + ".part")) << what;
    }
}

}  // namespace
