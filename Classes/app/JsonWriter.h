#pragma once
// A small streaming JSON writer for state dumps and event logs.
#include <string>
#include <vector>

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const std::string& k);
    JsonWriter& value(const std::string& s);
    JsonWriter& value(const char* s);
    JsonWriter& value(int v);
    JsonWriter& value(long long v);
    JsonWriter& value(double v);
    JsonWriter& value(bool v);
    JsonWriter& null();
    const std::string& str() const { return out_; }
    // The body of a JSON string: valid UTF-8 whatever the input (U+FFFD for broken bytes).
    static std::string escape(const std::string& s);

private:
    void separator();
    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};
