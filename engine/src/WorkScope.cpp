/*
 * Runs a process-wide pair of callbacks around a WorkScope's lifetime.
 */
#include "eng/WorkScope.h"

namespace eng {

namespace {
std::function<void()>& beginHook() {
    static std::function<void()> f;
    return f;
}
std::function<void()>& endHook() {
    static std::function<void()> f;
    return f;
}
}  // namespace

void setWorkHooks(std::function<void()> begin, std::function<void()> end) {
    beginHook() = std::move(begin);
    endHook() = std::move(end);
}

WorkScope::WorkScope() {
    // Calling an empty std::function would throw.
    if (beginHook()) beginHook()();
}

WorkScope::~WorkScope() {
    // Looked up now, so hooks replaced mid-scope apply here.
    if (endHook()) endHook()();
}

}  // namespace eng
