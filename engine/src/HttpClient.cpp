/*
 * Holds the one shared HTTP client behind a mutex and builds the default when it is asked for and
 * none is set. Callers get a raw pointer without ownership, so they must not keep it across
 * setInstance.
 */
#include "eng/Http.h"

#include <mutex>

namespace eng {

namespace {
std::mutex s_mutex;
std::shared_ptr<HttpClient> s_client;
}  // namespace

HttpClient::~HttpClient() = default;

HttpClient* HttpClient::getInstance() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_client) s_client = createDefaultHttpClient();
    return s_client.get();
}

void HttpClient::setInstance(std::shared_ptr<HttpClient> client) {
    std::shared_ptr<HttpClient> old;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        old = std::move(s_client);
        s_client = std::move(client);
    }
    old.reset();  // joins its worker outside the lock
}

}  // namespace eng
