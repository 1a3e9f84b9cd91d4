// The factory's popups: the shared production/research scene file binds what both screens use,
// and every popup is drawn into the build folder so that it can be looked at.
#include <filesystem>
#include <set>

#include "GameFixture.h"
#include "eng/SceneReader.h"
#include "eng/Node.h"

using namespace eng;

namespace {

// Collects every member the scene file hands to its root.
class MemberList : public Layer, public MemberAssigner, public SelectorResolver {
public:
    std::function<void(ControlButton*)> onResolveControlSelector(const std::string& selector) override {
        if (selector != "onButtonPressed") return nullptr;
        return [this](ControlButton* b) { pressed.push_back(b->getTag()); };
    }
    std::vector<int> pressed;
    bool onAssignMember(Node*, const std::string& name, Node* node) override {
        members[name] = node;
        return true;
    }
    std::map<std::string, Node*> members;
};

// Where the pictures of the screens go: the build folder, for a person to look at.
std::string shotPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class FactoryPopupSceneTest : public GameFixture {};

TEST_F(FactoryPopupSceneTest, TheSharedSceneFileHasWhatBothScreensBind) {
    if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built assets";
    SceneReader reader;
    reader.registerClass("FactoryPopup", [] { return Ptr<Node>(new MemberList()); });
    Ptr<Node> root = reader.readNodeGraphFromFile("factory_popup.ccbi");
    ASSERT_NE(root, nullptr) << reader.lastError();
    auto* list = dynamic_cast<MemberList*>(root.get());
    ASSERT_NE(list, nullptr);
    for (const char* name : {"mainLayer", "titalText", "workerCountText", "workerLabel", "rawMaterialCountText",
                             "rawMaterialLabel", "factoryInfoLabel", "workerLayer", "rawMaterialLayer", "dummyLayer",
                             "buyMaterialButton", "previousButton", "nextButton", "closeButton"})
        EXPECT_TRUE(list->members.count(name)) << name;
    Node* mainLayer = list->members["mainLayer"];
    ASSERT_NE(mainLayer, nullptr);
    EXPECT_NE(mainLayer->getChildByTag(101), nullptr) << "no layer for the swipe strip";
    // The research screen hides these two: the worker and material texts must go with them.
    for (const char* name : {"workerLabel", "workerCountText"})
        EXPECT_EQ(list->members[name]->getParent(), list->members["workerLayer"]) << name;
    for (const char* name : {"rawMaterialLabel", "rawMaterialCountText", "buyMaterialButton"})
        EXPECT_EQ(list->members[name]->getParent(), list->members["rawMaterialLayer"]) << name;
    std::set<int> tags;
    for (const char* name : {"buyMaterialButton", "previousButton", "nextButton", "closeButton"})
        tags.insert(list->members[name]->getTag());
    EXPECT_EQ(tags, (std::set<int>{5, 10, 20, 100}));
    EXPECT_TRUE(reader.lastWarnings().empty()) << reader.lastWarnings().front();

    auto scene = Scene::create();
    scene->addChild(root);
    director->runWithScene(scene);
    director->stepFrame(true);
    std::string err;
    EXPECT_TRUE(director->getBackend()->saveScreenshot(shotPath("factory_popup_scene.png"), err)) << err;
}

}  // namespace
