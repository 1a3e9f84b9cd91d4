/*
 * Builds JSON text in one growing string. Begin, key and value calls go through separator(), which
 * decides on a comma from a stack with one flag per open container and from whether a key was just
 * written. The caller must pair each begin with its own end and follow each key with one value, as
 * nesting is not checked.
 */
#include "app/JsonWriter.h"

#include <cmath>
#include <cstdio>

void JsonWriter::separator() {
    // A value right after its key takes no comma and leaves the container's flag alone, since
    // key() has already cleared it: key a, value 1, key b gives "a":1,"b":.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ",";
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    // Runs before the push, so that the comma is judged by the enclosing container and a pending
    // key is used up before the new object's first key.
    separator();
    out_ += "{";
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += "}";
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separator();
    out_ += "[";
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += "]";
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(const std::string& k) {
    separator();
    out_ += "\"" + escape(k) + "\":";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(const std::string& s) {
    separator();
    out_ += "\"" + escape(s) + "\"";
    return *this;
}

// Without this overload a string literal would pick value(bool), as pointer to bool beats the
// conversion to std::string.
JsonWriter& JsonWriter::value(const char* s) { return s ? value(std::string(s)) : null(); }

JsonWriter& JsonWriter::value(int v) {
    separator();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(long long v) {
    separator();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(double v) {
    separator();
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) {
        out_ += "null";
        return *this;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    // Trim trailing zeros so whole numbers read as such.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // -0.0001 prints as -0.000 and is trimmed to -0.
    if (s == "-0") s = "0";
    out_ += s;
    return *this;
}

JsonWriter& JsonWriter::value(bool v) {
    separator();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separator();
    out_ += "null";
    return *this;
}

namespace {
// The length of the well-formed UTF-8 sequence at s[i], or 0 with `badAt` at the first byte
// that does not belong to it. The allowed range of the second byte keeps out overlong forms,
// surrogates and code points above U+10FFFF.
size_t utf8Length(const std::string& s, size_t i, size_t& badAt) {
    struct Lead {
        unsigned char first, last;  // lead bytes
        size_t len;
        unsigned char lo, hi;  // the second byte
    };
    static constexpr Lead kLeads[] = {{0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                      {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
                                      {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
                                      {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    badAt = i + 1;
    for (const Lead& l : kLeads) {
        // Bytes 80 to C1 and F5 to FF match no row, so badAt stays just past them.
        if (byte(i) < l.first || byte(i) > l.last) continue;
        for (size_t k = 1; k < l.len; ++k) {
            const unsigned char lo = k == 1 ? l.lo : 0x80, hi = k == 1 ? l.hi : 0xBF;
            // The size test comes first, so a sequence cut off by the end of the string is not
            // read past it. In E2 82 41 the third byte fails: badAt is i + 2, and 41 is kept as
            // the letter A.
            if (i + k >= s.size() || byte(i + k) < lo || byte(i + k) > hi) {
                badAt = i + k;
                return 0;
            }
        }
        return l.len;
    }
    return 0;
}
}  // namespace

// Text from the save may hold any bytes: the output is always valid UTF-8, each broken
// sequence (its longest valid start) becoming one U+FFFD.
std::string JsonWriter::escape(const std::string& s) {
    std::string o;
    o.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t badAt = 0;
            if (size_t len = utf8Length(s, i, badAt)) {
                o.append(s, i, len);
                i += len;
            } else {
                o += "\xEF\xBF\xBD";
                i = badAt;
            }
            continue;
        }
        switch (c) {
            case '"': o += "\\\""; break;
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\r': o += "\\r"; break;
            case '\t': o += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    o += buf;
                } else {
                    o += static_cast<char>(c);
                }
        }
        ++i;
    }
    return o;
}
