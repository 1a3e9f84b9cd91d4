// The JSON writer's strings: escapes and UTF-8 repair of whatever bytes the save holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/JsonWriter.h"

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

std::string encode(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

std::string hex(const std::string& s) {
    std::string o;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        o += buf;
    }
    return o;
}

TEST(JsonWriterTest, EscapesControlsAndReplacesEachBrokenSequenceWithOneReplacementCharacter) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain text", "plain text"},
        {"say \"hi\" \\ bye", "say \\\"hi\\\" \\\\ bye"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0here", 8), "nul\\u0000here"},
        {"\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // é € 😀
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},                          // U+FFFF, U+10FFFF
        {"\xFF", kFFFD},
        {"\x80", kFFFD},                                     // a lone continuation byte
        {"ab\xC3", "ab" + kFFFD},                            // cut off at the end
        {"\xC3(", kFFFD + "("},                              // the next byte is not a continuation
        {"\xE2\x82", kFFFD},                                 // one truncated sequence: one mark
        {"\xE2\x82" "A", kFFFD + "A"},
        {"\xC0\xAF", kFFFD + kFFFD},                         // overlong '/'
        {"\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},             // overlong, three bytes
        {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},             // a surrogate
        {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD}, // above U+10FFFF
        {"\xF5\xF8\xFE", kFFFD + kFFFD + kFFFD},
        {"\xF0\x9F\x98", kFFFD},
        {"\xC3\"", kFFFD + "\\\""},                          // the quote after a broken lead is still escaped
        // The example of the Unicode standard for replacing maximal subparts.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + kFFFD + kFFFD + kFFFD + "b" + kFFFD + "c" + kFFFD + kFFFD + "d"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonWriter::escape(c.in), c.out) << "input bytes " << hex(c.in);
}

TEST(JsonWriterTest, EveryCodePointPassesUnchangedAndEverySurrogateIsReplaced) {
    // Reports the first code point that comes out wrong.
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        const std::string s = encode(cp);
        const std::string out = JsonWriter::escape(s);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        const std::string want = surrogate ? kFFFD + kFFFD + kFFFD : s;
        if (out != want) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << ": " << hex(s) << "-> " << hex(out);
            return;
        }
    }
}

TEST(JsonWriterTest, KeysAndValuesAreWrittenThroughTheSameRepair) {
    JsonWriter w;
    w.beginObject().key("k\xFF").value(std::string("v\x01\xC3")).endObject();
    EXPECT_EQ(w.str(), "{\"k" + kFFFD + "\":\"v\\u0001" + kFFFD + "\"}");
}

}  // namespace
