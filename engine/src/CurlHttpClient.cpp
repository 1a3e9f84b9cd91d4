// The engine's HTTP client over libcurl. One worker thread runs the requests in order; the
// answers are posted to the game thread.
#include <curl/curl.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "eng/Director.h"
#include "eng/Http.h"
#include "eng/Scheduler.h"

namespace eng {

namespace {

// curl_global_init is run once for the whole process, however many clients are made.
std::once_flag s_curlInit;

struct Job {
    std::string url, tag;
    HttpCallback done;
    uint64_t id = 0;
};

// libcurl's write callback, called for each piece of the body as it arrives. Returning fewer bytes
// than offered makes the transfer fail with a write error. The limit is tested before appending,
// so the body never exceeds it.
size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t bytes = size * n;
    if (body->size() + bytes > HttpClient::kMaxBodyBytes) return 0;  // aborts the transfer
    body->append(data, bytes);
    return bytes;
}

// An address without a scheme is a path on this machine, read without the network.
HttpResponse readPath(const Job& job) {
    HttpResponse r;
    r.url = job.url;
    r.tag = job.tag;
    std::ifstream in(job.url, std::ios::binary);
    if (!in) {
        r.error = "cannot open " + job.url;
        r.notFound = true;
        return r;
    }
    char buffer[64 * 1024];
    // The last read usually comes up short and fails, yet its bytes count. A file of 102400 bytes
    // gives 65536, then a failed read with 36864, then one with 0 that ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        r.body.append(buffer, static_cast<size_t>(in.gcount()));
        if (r.body.size() > HttpClient::kMaxBodyBytes) {
            r.error = job.url + " is larger than a picture may be";
            r.body.clear();
            return r;
        }
    }
    // Reaching the end sets eof and fail but not bad, so this catches only real read errors. The
    // partial body is dropped.
    if (in.bad()) {
        r.error = "cannot read " + job.url;
        r.body.clear();
        return r;
    }
    r.succeeded = true;
    return r;
}

// Runs on the worker thread and blocks until the answer is complete or has failed. A failed answer
// carries an error text and an empty body.
HttpResponse fetch(const Job& job) {
    if (job.url.find("://") == std::string::npos) return readPath(job);
    HttpResponse r;
    r.url = job.url;
    r.tag = job.tag;
    CURL* c = curl_easy_init();
    if (!c) {
        r.error = "cannot start a transfer";
        return r;
    }
    // libcurl writes its error text here during the transfer, so the buffer has to outlive the
    // handle.
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a file address may be asked for directly, but a redirect to
    // one fails.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Stops early when the size is announced in advance; collect enforces the same limit when it
    // is not.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::kMaxBodyBytes));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    // Limits the whole transfer to 30 seconds, and so how long one request can hold up the queue
    // or the destructor's join.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for timeouts, which do not work well with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Turns HTTP statuses of 400 and above into a failed transfer, so a 404 page is not handed
    // over as a body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    const CURLcode rc = curl_easy_perform(c);
    // Read before cleanup, which frees the handle, and also after a failure, because notFound
    // below needs the status.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(c);
    if (rc == CURLE_OK) {
        r.succeeded = true;
    } else {
        r.error = message[0] ? message : curl_easy_strerror(rc);
        r.notFound = rc == CURLE_FILE_COULDNT_READ_FILE || r.status == 404 || r.status == 410;
        r.body.clear();
    }
    return r;
}

class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(bool waitForAnswers) : wait_(waitForAnswers) {
        std::call_once(s_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        thread_ = std::thread([this] { run(); });
    }

    ~CurlHttpClient() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            // Queued jobs are dropped without calling their callbacks. A transfer already running
            // is finished first, as join waits for it.
            jobs_.clear();
        }
        wake_.notify_all();
        // Releases a get that is still waiting, since its job may never run.
        posted_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // Queues the request and returns at once, or with wait_ set, blocks until the answer has been
    // posted. Posted does not mean called: the callback still runs later, from the scheduler.
    void get(const std::string& url, const std::string& tag, HttpCallback done) override {
        uint64_t id;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            id = ++lastId_;
            jobs_.push_back({url, tag, std::move(done), id});
        }
        wake_.notify_all();
        if (!wait_) return;
        std::unique_lock<std::mutex> lock(mutex_);
        // Ids grow by one and jobs run in order, so a posted id of 5 means that 1 to 5 are done.
        posted_.wait(lock, [&] { return stopping_ || postedId_ >= id; });
    }

private:
    // The worker's loop. It holds the mutex except while fetching and posting, so get can add jobs
    // during a slow transfer.
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            HttpResponse answer = fetch(job);
            // A job without a callback is still fetched and counted below, so a waiting get
            // returns.
            if (job.done)
                Director::getInstance()->getScheduler()->performInGameThread(
                    [done = std::move(job.done), answer = std::move(answer)] { done(answer); });
            lock.lock();
            // Set only after the answer is with the scheduler, so a woken get can rely on finding
            // it there.
            postedId_ = job.id;
            posted_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, posted_;
    std::deque<Job> jobs_;
    uint64_t lastId_ = 0, postedId_ = 0;  // jobs run in order, so one number says which were posted
    const bool wait_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace

std::shared_ptr<HttpClient> createDefaultHttpClient(bool waitForAnswers) {
    return std::make_shared<CurlHttpClient>(waitForAnswers);
}

}  // namespace eng
