#pragma once
// Reads our text scene files (one per screen, e.g. "ccbi/hud.ccbi"; format in docs/scene-files.md),
// creates the nodes, binds named members to their owner by name, connects button selectors
// and tells the owner when loading is done. Custom classes are registered by name.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/LoadError.h"
#include "eng/Node.h"

namespace eng {

class ControlButton;

// Implemented by the classes that own members of a scene file (the document root or
// any custom-class node that a member or selector names as its owner).
class MemberAssigner {
public:
    virtual ~MemberAssigner() = default;
    // Called once per named node, in file order, when the node's own line is built (its
    // tag and properties are set, its children do not exist yet). True when the owner
    // took the node.
    virtual bool onAssignMember(Node* owner, const std::string& memberName, Node* node) = 0;
};
class SelectorResolver {
public:
    virtual ~SelectorResolver() = default;
    // Control buttons' touch-up-inside selectors ("onButtonPressed").
    virtual std::function<void(ControlButton*)> onResolveControlSelector(const std::string& selector) = 0;
    // Menu items' selectors.
    virtual std::function<void(Node*)> onResolveMenuSelector(const std::string&) { return nullptr; }
};
// Custom-class nodes that implement it hear when the whole tree is built and bound
// (children before parents).
class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    virtual void onNodeLoaded(Node* node) = 0;
};

class SceneReader {
public:
    using Factory = std::function<Ptr<Node>()>;
    static SceneReader* getInstance();
    // Registering a name again replaces its factory. A reader of your own (a plain
    // SceneReader object) keeps a registry apart from the shared one.
    void registerClass(const std::string& className, Factory f);
    bool isRegistered(const std::string& className) const;

    // Builds the file's node tree. `owner` receives members and selectors marked for the
    // owner; the root's custom class receives those marked for the root. Null when the file
    // is missing or malformed, the reason in lastError() ("file:line: ...", eng/LoadError.h).
    Ptr<Node> readNodeGraphFromFile(const std::string& file, Node* owner = nullptr);
    Ptr<Node> readNodeGraphFromString(const std::string& text, const std::string& nameForErrors,
                                      Node* owner = nullptr);
    const std::string& lastError() const { return error_.text(); }
    // What the last read logged and went on past ("file:line: ..."): unknown members,
    // unresolved selectors, unknown classes, missing pictures.
    const std::vector<std::string>& lastWarnings() const { return warnings_; }

private:
    struct Build;
    std::map<std::string, Factory> classes_;
    LoadError error_;
    std::vector<std::string> warnings_;
};

}  // namespace eng
