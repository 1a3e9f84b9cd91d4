#pragma once
// printf-style debug lines. Tests can capture them.
#include <functional>
#include <string>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Receives every line (without newline); default prints to stderr.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace eng
