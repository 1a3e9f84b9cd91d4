#pragma once
// printf-style log lines at three levels. Tests can capture them.
#include <cstddef>
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Warning, Error };

// Debug: what the game is doing, for whoever reads the log file.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The debug line log("%s: %s", name, value) writes, without formatting it: loading logs one
// for every column of every saved building.
void logNameValue(const char* name, const char* value);
// Something the game needed is missing or damaged; it carries on without it.
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Something failed that the player will notice (no window, no save, no picture written).
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Receives every line (without newline) with its level; default prints every line to stderr.
void setLogSink(std::function<void(LogLevel, const std::string&)> sink);
// The same, for a sink that does not care about levels.
void setLogSink(std::function<void(const std::string&)> sink);
void setLogSink(std::nullptr_t);

}  // namespace eng
