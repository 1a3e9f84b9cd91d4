#include "eng/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {

namespace {
// Lines may come from other threads (platform callbacks).
std::mutex g_logMutex;
std::function<void(LogLevel, const std::string&)> g_sink;

void emit(LogLevel level, const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        line.assign(buf.data(), size_t(n));
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink)
        g_sink(level, line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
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
