#include "eng/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace eng {

namespace {
// Lines may come from other threads (platform callbacks).
std::mutex g_logMutex;
std::function<void(LogLevel, const std::string&)> g_sink;

void deliver(LogLevel level, std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink)
        g_sink(level, line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void emit(LogLevel level, const char* fmt, va_list args) {
    // Formatted once into the stack for the usual short line; a long one is formatted again
    // into a buffer of its size. (No string kept from line to line: lines may come while the
    // program exits, after such a string would be gone.)
    std::string line;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n > 0 && static_cast<size_t>(n) < sizeof small) {
        line.assign(small, static_cast<size_t>(n));
    } else if (n > 0) {
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        line.assign(buf.data(), size_t(n));
    }
    deliver(level, line);
}
}  // namespace

void log(const char* fmt, ...) {
    if (!fmt) return;
    va_list args;
    va_start(args, fmt);
    emit(LogLevel::Debug, fmt, args);
    va_end(args);
}

void logWarning(const char* fmt, ...) {
    if (!fmt) return;
    va_list args;
    va_start(args, fmt);
    emit(LogLevel::Warning, fmt, args);
    va_end(args);
}

void logError(const char* fmt, ...) {
    if (!fmt) return;
    va_list args;
    va_start(args, fmt);
    emit(LogLevel::Error, fmt, args);
    va_end(args);
}

void logNameValue(const char* name, const char* value) {
    if (!name) name = "";
    if (!value) value = "";
    const size_t a = std::strlen(name), b = std::strlen(value);
    std::string line;
    line.reserve(a + 2 + b);
    line.append(name, a).append(": ", 2).append(value, b);
    deliver(LogLevel::Debug, line);
}

void setLogSink(std::function<void(LogLevel, const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = std::move(sink);
}

void setLogSink(std::function<void(const std::string&)> sink) {
    if (!sink) {
        setLogSink(nullptr);
        return;
    }
    setLogSink([plain = std::move(sink)](LogLevel, const std::string& line) { plain(line); });
}

void setLogSink(std::nullptr_t) { setLogSink(std::function<void(LogLevel, const std::string&)>()); }

}  // namespace eng
