#pragma once
// The bridge to the host application's "Java side": static methods looked up by class,
// name and signature. The desktop registers stand-ins here; tests register fakes.
// A method that is not registered is not found, and the caller must cope.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Arguments are passed as texts (ints in decimal); the result is a text ("" for void).
using JavaMethod = std::function<std::string(const std::vector<std::string>& args)>;

class JavaBridge {
public:
    static JavaBridge* getInstance();
    void registerStaticMethod(const std::string& cls, const std::string& name, const std::string& signature,
                              JavaMethod fn);
    void clear();
    // nullopt when no method of that class, name and signature exists.
    std::optional<std::string> callStatic(const std::string& cls, const std::string& name,
                                          const std::string& signature, const std::vector<std::string>& args);

private:
    mutable std::mutex mutex_;
    std::map<std::string, JavaMethod> methods_;
};

}  // namespace eng
