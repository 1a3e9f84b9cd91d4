#pragma once
// How every loader of the engine (scene files, Tiled maps, sprite sheets, bitmap fonts,
// pictures, sounds) reports a file it could not use: the call returns null, false or 0; the
// reason is logged once, at warning level, as "file: reason"; and the loader's lastError()
// gives that same text until its next load, which clears it (empty: the last load worked).
// Callers decide what the failure means for them and need not log the reason again.
#include <string>

namespace eng {

class LoadError {
public:
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }
    // Records why `file` could not be used and logs it. False, for `return error.fail(...)`.
    bool fail(const std::string& file, const std::string& reason);

private:
    std::string text_;
};

}  // namespace eng
