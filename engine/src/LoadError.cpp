/*
 * Stores a load failure as text, logs it and returns false, so a loader can fail in one return
 * statement.
 */
#include "eng/LoadError.h"

#include "eng/Log.h"

namespace eng {

bool LoadError::fail(const std::string& file, const std::string& reason) {
    text_ = file + ": " + reason;
    logWarning("%s", text_.c_str());
    return false;
}

}  // namespace eng
