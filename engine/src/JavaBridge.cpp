/*
 * Keeps a table of callbacks that stand in for static Java methods. Callers register and invoke
 * them by class, name and signature together, so overloads stay apart.
 */
#include "eng/JavaBridge.h"

namespace eng {

namespace {
std::string keyOf(const std::string& cls, const std::string& name, const std::string& sig) {
    return cls + "." + name + sig;
}
}  // namespace

JavaBridge* JavaBridge::getInstance() {
    static JavaBridge bridge;
    return &bridge;
}

void JavaBridge::registerStaticMethod(const std::string& cls, const std::string& name, const std::string& signature,
                                      JavaMethod fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering the same key again replaces the earlier callback.
    methods_[keyOf(cls, name, signature)] = std::move(fn);
}

void JavaBridge::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.clear();
}

std::optional<std::string> JavaBridge::callStatic(const std::string& cls, const std::string& name,
                                                  const std::string& signature,
                                                  const std::vector<std::string>& args) {
    JavaMethod fn;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(keyOf(cls, name, signature));
        // No value means nothing is registered, which differs from a method that returned an empty
        // string.
        if (it == methods_.end()) return std::nullopt;
        // The copy stays valid if clear() or a new registration changes the table during the call.
        fn = it->second;
    }
    // Called outside the lock: a method may call back into the bridge.
    return fn(args);
}

}  // namespace eng
