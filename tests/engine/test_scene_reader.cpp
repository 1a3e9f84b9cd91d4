// Scene files: building, binding by name, selectors, the loaded call, errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/SceneReader.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/Widgets.h"
#include "../support/AssetFixtures.h"
#include "../support/TempFolder.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// What happened, across every node of a read, in order.
std::vector<std::string> g_journal;

// A popup-like class: takes members, resolves selectors, hears when loading is done.
class Recorder : public Layer, public MemberAssigner, public SelectorResolver, public NodeLoaderListener {
public:
    // A snapshot taken while the bind call runs. The tag and child count are copied because the
    // node goes on changing after that moment, and the tests need the state at binding.
    struct Member {
        std::string name;
        // Points into the tree without keeping it alive, so it may be followed only while the Ptr
        // that read returned, or another owner, still holds the node.
        Node* node;
        int tagAtBind;
        size_t childrenAtBind;
    };
    std::string id;
    // Names that onAssignMember turns down. A refused name goes into neither members nor the
    // journal.
    std::set<std::string> refuse;
    std::vector<Member> members;
    std::vector<std::string> presses;
    int loaded = 0;
    // An optional hook for a test to act inside the loaded call, for example to change the tree or
    // start another read.
    std::function<void(Recorder*)> onLoaded;

    // The label used in the journal. A node with name= goes by that name; the root has none in
    // these scenes, so its loader gives it an id such as "root".
    std::string who() const { return getName().empty() ? id : getName(); }

    // Returning false tells the reader that the name found no home, which it reports as a warning.
    // Accepted names are appended without looking for duplicates, so two nodes called "row" leave
    // two entries in file order.
    bool onAssignMember(Node* owner, const std::string& name, Node* node) override {
        EXPECT_EQ(owner, this);
        if (refuse.count(name)) return false;
        // The tag must be read here and not later: this entry is the evidence that the reader sets
        // the tag before it binds the node.
        members.push_back({name, node, node->getTag(), node->getChildrenCount()});
        g_journal.push_back(who() + " member " + name);
        return true;
    }
    // An empty function means the selector is unknown, and the reader then logs a warning instead
    // of failing. The returned handler captures a bare this, so the recorder has to be alive
    // whenever the button is activated.
    std::function<void(ControlButton*)> onResolveControlSelector(const std::string& sel) override {
        if (sel != "onButtonPressed") return nullptr;
        return [this](ControlButton* b) { presses.push_back("button " + std::to_string(b->getTag())); };
    }
    // The menu counterpart. Its entries begin with "menu" and not "button", so a test can tell
    // from presses which of the two resolvers supplied the handler.
    std::function<void(Node*)> onResolveMenuSelector(const std::string& sel) override {
        if (sel != "onMenu") return nullptr;
        return [this](Node* n) { presses.push_back("menu " + std::to_string(n->getTag())); };
    }
    void onNodeLoaded(Node* node) override {
        EXPECT_EQ(node, this);
        ++loaded;
        // Written before the hook runs, so whatever the hook causes to be journaled comes after
        // this recorder's own entry.
        g_journal.push_back(who() + " loaded");
        // The check is needed because calling an empty std::function throws
        // std::bad_function_call, and most recorders have no hook.
        if (onLoaded) onLoaded(this);
    }

    std::vector<std::string> memberNames() const {
        std::vector<std::string> n;
        for (const auto& m : members) n.push_back(m.name);
        return n;
    }
    // Gives the first entry with this name, so for a repeated name the later nodes are reached
    // through members by index. An unbound name gives null, which callers that cast and call at
    // once do not check.
    Node* member(const std::string& name) const {
        for (const auto& m : members)
            if (m.name == name) return m.node;
        return nullptr;
    }
};

// Adds nothing to ControlButton; its separate type lets a dynamic_cast show that the registered
// loader made the node and not the reader's built-in one.
class FancyButton : public ControlButton {};

// Gives each test a fresh reader with three registered classes. Tests read text through read(),
// then look at the tree, the reader's error and warnings, and what the recorders noted.
class SceneReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is a global shared by the tests of this process, so entries from an earlier
        // test would otherwise show up in this one's expected order.
        g_journal.clear();
        // Percentages on a root node are taken of this area, so the geometry tests depend on these
        // two numbers.
        Director::getInstance()->setDesignResolutionSize(1280, 720);
        // The loader captures the fixture, which owns the reader, so the captured pointer stays
        // good as long as the reader can call it. Counting in made lets a test prove that no
        // object was built.
        reader.registerClass("Popup", [this] {
            ++made;
            auto r = make<Recorder>();
            r->id = "root";
            return Ptr<Node>(r);
        });
        // Like Popup, but it refuses the one name "refused" and does not count in made.
        reader.registerClass("Strict", [] {
            auto r = make<Recorder>();
            r->id = "root";
            r->refuse = {"refused"};
            return Ptr<Node>(r);
        });
        reader.registerClass("FancyButton", [] { return Ptr<Node>(make<FancyButton>()); });
    }

    // The fixed file name matters: warned() and the error checks build their expected prefixes
    // from "t.ccbi". The owner is what owner=owner in the text refers to; with null, such a line
    // gets a warning.
    Ptr<Node> read(const std::string& text, Node* owner = nullptr) {
        return reader.readNodeGraphFromString(text, "t.ccbi", owner);
    }

    // A warning of the last read that starts "t.ccbi:LINE: " and mentions `what`.
    bool warned(int line, const std::string& what) const {
        const std::string prefix = "t.ccbi:" + std::to_string(line) + ": ";
        for (const auto& w : reader.lastWarnings())
            if (w.rfind(prefix, 0) == 0 && w.find(what) != std::string::npos) return true;
        return false;
    }

    SceneReader reader;
    int made = 0;
};

// Collects log lines for the test's lifetime, then goes back to printing them.
struct LogCapture {
    std::vector<std::string> lines;
    bool quiet;
    explicit LogCapture(bool quietly = false) : quiet(quietly) {
        // The sink holds a bare pointer to this object, so it must not stay installed after the
        // object is gone.
        setLogSink([this](const std::string& s) { lines.push_back(s); });
    }
    // The destructor body runs before lines is destroyed, so the sink is taken out while the
    // vector it writes to still exists.
    ~LogCapture() { setLogSink(nullptr); }
};

// ------------------------------------------------------------------ binding

TEST_F(SceneReaderTest, NamedNodesBindToRootOrOwnerInFileOrderWithTheirTags) {
    auto owner = make<Recorder>();
    owner->id = "owner";
    Ptr<Node> root = read(
        "Layer class=Popup\n"
        "  Node name=mainLayer tag=101\n"
        "    Label name=titalText text=\"Shop\" tag=7\n"
        "  Node name=row tag=1\n"
        "  Node name=row tag=2\n"
        "  Sprite name=fromOwner owner=owner tag=3\n",
        owner.get());
    ASSERT_TRUE(root) << reader.lastError();
    EXPECT_EQ(reader.lastError(), "");
    EXPECT_TRUE(reader.lastWarnings().empty());

    auto* popup = dynamic_cast<Recorder*>(root.get());
    ASSERT_NE(popup, nullptr);
    // Binding goes depth first: titalText, a child of mainLayer, comes before the first row. The
    // node with owner=owner is missing here because it goes to the owner instead of the root.
    EXPECT_EQ(popup->memberNames(), (std::vector<std::string>{"mainLayer", "titalText", "row", "row"}));
    ASSERT_EQ(popup->members.size(), 4u);
    // The bound nodes are the ones in the tree, already tagged, and named for lookups.
    Node* mainLayer = popup->member("mainLayer");
    EXPECT_EQ(mainLayer->getParent(), root.get());
    EXPECT_EQ(popup->members[0].tagAtBind, 101);
    EXPECT_EQ(popup->members[0].childrenAtBind, 0u);  // bound before its children exist
    EXPECT_EQ(popup->members[1].node->getParent(), mainLayer);
    EXPECT_EQ(popup->members[1].tagAtBind, 7);
    // titalText is a grandchild of the root, so the lookup by name has to go deeper than direct
    // children.
    EXPECT_EQ(root->findByName("titalText"), popup->members[1].node);
    // A repeated name is no error: both rows are bound as separate nodes, and their tags 1 and 2
    // below show that file order is kept.
    EXPECT_NE(popup->members[2].node, popup->members[3].node);
    EXPECT_EQ(popup->members[2].tagAtBind, 1);
    EXPECT_EQ(popup->members[3].tagAtBind, 2);

    EXPECT_EQ(owner->memberNames(), std::vector<std::string>{"fromOwner"});
    EXPECT_EQ(owner->members[0].tagAtBind, 3);
    EXPECT_NE(dynamic_cast<Sprite*>(owner->members[0].node), nullptr);
    // Naming another owner changes who is told about the node, not where it hangs: it is still a
    // child of the root.
    EXPECT_EQ(owner->members[0].node->getParent(), root.get());
}

// Here owner= gives the name of a node further up the tree instead of the owner passed to the
// read.
TEST_F(SceneReaderTest, OwnerCanNameAnEnclosingNode) {
    Ptr<Node> root = read(
        "Node class=Popup\n"
        "  Node class=Popup name=inner\n"
        "    Node name=x owner=inner\n"
        "    Node name=y\n");
    ASSERT_TRUE(root) << reader.lastError();
    auto* outer = dynamic_cast<Recorder*>(root.get());
    auto* inner = dynamic_cast<Recorder*>(root->getChildByName("inner"));
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->memberNames(), std::vector<std::string>{"x"});
    // y sits under inner too, but without owner= it is bound to the root. Being nested inside a
    // recorder is not enough to change the target.
    EXPECT_EQ(outer->memberNames(), (std::vector<std::string>{"inner", "y"}));
}

TEST_F(SceneReaderTest, ButtonSelectorsAreWiredToTheirTarget) {
    auto owner = make<Recorder>();
    Ptr<Node> root = read(
        "Layer class=Popup\n"
        "  ControlButton name=prevButton tag=10 selector=onButtonPressed\n"
        "  ControlButton name=nextButton tag=20 selector=onButtonPressed\n"
        "  ControlButton name=closeButton tag=100 selector=onButtonPressed\n"
        "  ControlButton tag=5 selector=onButtonPressed owner=owner\n"
        "  ControlButton class=FancyButton tag=6 selector=onButtonPressed\n"
        "  Menu\n"
        "    MenuItemImage tag=7 selector=onMenu\n",
        owner.get());
    ASSERT_TRUE(root) << reader.lastError();
    EXPECT_TRUE(reader.lastWarnings().empty());
    auto* popup = static_cast<Recorder*>(root.get());

    // Pressed in another order than the file's, so the expected 100, 10, 20 can come only from the
    // presses themselves and not from the order of wiring.
    for (const char* name : {"closeButton", "prevButton", "nextButton"})
        static_cast<ControlButton*>(popup->member(name))->activate();
    EXPECT_EQ(popup->presses, (std::vector<std::string>{"button 100", "button 10", "button 20"}));

    popup->presses.clear();
    const auto& kids = root->getChildren();
    ControlButton* ownersButton = nullptr;
    FancyButton* fancy = nullptr;
    MenuItemImage* item = nullptr;
    // These nodes have no name=, so they are picked out by tag, and the menu by its type. The
    // at(0) call throws if the menu came out empty, where an index would read past the end.
    for (const auto& k : kids) {
        if (k->getTag() == 5) ownersButton = dynamic_cast<ControlButton*>(k.get());
        if (k->getTag() == 6) fancy = dynamic_cast<FancyButton*>(k.get());
        if (dynamic_cast<Menu*>(k.get())) item = dynamic_cast<MenuItemImage*>(k->getChildren().at(0).get());
    }
    ASSERT_NE(ownersButton, nullptr);
    ASSERT_NE(fancy, nullptr);  // a custom class of button, still wired
    ASSERT_NE(item, nullptr);
    ownersButton->activate();
    EXPECT_EQ(owner->presses, std::vector<std::string>{"button 5"});
    // The list was cleared above, so this shows that a button with owner=owner calls its owner and
    // not the root as well.
    EXPECT_TRUE(popup->presses.empty());
    fancy->activate();
    item->activate();
    EXPECT_EQ(popup->presses, (std::vector<std::string>{"button 6", "menu 7"}));
}

// ------------------------------------------------------------------ the loaded call

TEST_F(SceneReaderTest, LoadedComesAfterAllBindingChildrenBeforeParents) {
    // All five member entries come first, in file order. The loaded calls then climb from the
    // leaves: C before its parent B, then D, then the root. m1 and m2 are plain nodes, so they are
    // bound but hear nothing.
    Ptr<Node> root = read(
        "Layer class=Popup\n"
        "  Node class=Popup name=B\n"
        "    Node class=Popup name=C\n"
        "    Node name=m1\n"
        "  Node class=Popup name=D\n"
        "  Node name=m2\n");
    ASSERT_TRUE(root) << reader.lastError();
    EXPECT_EQ(g_journal, (std::vector<std::string>{"root member B", "root member C", "root member m1",
                                                   "root member D", "root member m2", "C loaded", "B loaded",
                                                   "D loaded", "root loaded"}));
}

TEST_F(SceneReaderTest, ListenerMayRemoveOtherNodesWhileTheRestAreTold) {
    reader.registerClass("Remover", [] {
        auto r = make<Recorder>();
        // C takes its parent B out of the tree; B must still be told, and be alive to hear it.
        r->onLoaded = [](Recorder* self) {
            // For C the parent is B, so this drops the tree's hold on B while the reader still has
            // B and the root to notify. The reader must therefore keep its own hold on the nodes
            // it has yet to tell.
            if (Node* b = self->getParent()) b->removeFromParent();
        };
        return Ptr<Node>(r);
    });
    Ptr<Node> root = read(
        "Layer class=Popup\n"
        "  Node class=Popup name=B\n"
        "    Node class=Remover name=C\n");
    ASSERT_TRUE(root) << reader.lastError();
    // Shows that the removal really happened, without which the check for "B loaded" below would
    // prove nothing.
    EXPECT_EQ(root->getChildByName("B"), nullptr);
    EXPECT_EQ(g_journal.back(), "root loaded");
    EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "B loaded"), g_journal.end());
}

// The hook uses the same reader while the outer read is still on its way out. Both inner reads
// produce results of their own, one error and one success, and neither may replace the outer error
// and warnings.
TEST_F(SceneReaderTest, ReadInsideLoadedCallDoesNotTakeOverTheOuterResult) {
    reader.registerClass("Nested", [this] {
        auto r = make<Recorder>();
        r->onLoaded = [this](Recorder*) {
            EXPECT_FALSE(reader.readNodeGraphFromString("Layer\n  Nod\n", "inner.ccbi"));
            EXPECT_TRUE(reader.readNodeGraphFromString("Layer class=Popup\n  Node name=deep\n", "inner2.ccbi"));
        };
        return Ptr<Node>(r);
    });
    Ptr<Node> root = read(
        "Layer class=Nested\n"
        "  Node class=NoSuchClass\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(reader.lastError(), "");
    // The unknown class was noted before the loaded call began, so it is lost if an inner read
    // clears the warnings for good.
    EXPECT_TRUE(warned(2, "NoSuchClass"));
}

// ------------------------------------------------------------------ classes

TEST_F(SceneReaderTest, CustomClassesAnywhereTakeTheirBaseTypesKeys) {
    Ptr<Node> root = read(
        "Layer class=Popup size=400,200\n"
        "  Node class=Popup name=inner tag=4 pos=10,20 scale=2 visible=false\n"
        "  ControlButton class=FancyButton name=go tag=10 title=\"Go\" enabled=false\n");
    ASSERT_TRUE(root) << reader.lastError();
    auto* popup = dynamic_cast<Recorder*>(root.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(root->getContentSize(), Size(400, 200));
    auto* inner = dynamic_cast<Recorder*>(popup->member("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getTag(), 4);
    EXPECT_EQ(inner->getPosition(), Vec2(10, 20));
    // A single scale= value sets both axes, hence the two checks.
    EXPECT_EQ(inner->getScaleX(), 2);
    EXPECT_EQ(inner->getScaleY(), 2);
    EXPECT_FALSE(inner->isVisible());
    auto* go = dynamic_cast<FancyButton*>(popup->member("go"));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->getTitleForState(ControlState::Normal), "Go");
    EXPECT_FALSE(go->isEnabled());
    // The root and inner come from the Popup loader. The button comes from the FancyButton loader,
    // which does not count.
    EXPECT_EQ(made, 2);
}

TEST_F(SceneReaderTest, RegisteringAgainSwapsTheLoaderAndOwnReadersAreApart) {
    // Two popups share "factory_popup.ccbi" with one class name and different loaders.
    const std::string text = "Layer class=FactoryPopup\n  Node name=mainLayer\n";
    auto loader = [](const std::string& kind) {
        // The kind is captured by value because the parameter is a reference that is gone by the
        // time the reader calls the loader.
        return [kind] {
            auto r = make<Recorder>();
            r->id = kind;
            return Ptr<Node>(r);
        };
    };
    reader.registerClass("FactoryPopup", loader("production"));
    Ptr<Node> firstNode = read(text);
    auto* first = dynamic_cast<Recorder*>(firstNode.get());
    ASSERT_NE(first, nullptr);
    // A second registration under the same name replaces the first for later reads. Nodes already
    // made are untouched, which is why the first tree is kept and its id checked after this.
    reader.registerClass("FactoryPopup", loader("research"));
    Ptr<Node> second = read(text);
    ASSERT_NE(dynamic_cast<Recorder*>(second.get()), nullptr);
    EXPECT_EQ(first->id, "production");
    EXPECT_EQ(static_cast<Recorder*>(second.get())->id, "research");

    SceneReader other;
    EXPECT_TRUE(reader.isRegistered("FactoryPopup"));
    EXPECT_FALSE(other.isRegistered("FactoryPopup"));
    // This reader has no loader for the class, so it falls back to the type written at the start
    // of the line, a plain Layer, and the read still succeeds.
    Ptr<Node> plain = other.readNodeGraphFromString(text, "t.ccbi");
    ASSERT_TRUE(plain);
    EXPECT_EQ(dynamic_cast<Recorder*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<Layer*>(plain.get()), nullptr);
}

// ------------------------------------------------------------------ problems that are logged

TEST_F(SceneReaderTest, ProblemsAreLoggedWithFileAndLineAndReadingGoesOn) {
    LogCapture log;
    Ptr<Node> root = read(
        "# problems that are logged\n"                           // 1
        "Layer class=Strict\n"                                   // 2
        "  Node name=refused\n"                                  // 3
        "  ControlButton tag=1 selector=noSuchSelector\n"        // 4
        "  Node class=NoSuchClass name=fallback tag=9\n"         // 5
        "  Node name=lost owner=owner\n"                         // 6
        "  Node name=stray owner=nobody\n"                       // 7
        "  Sprite name=pic file=no/such/picture.png\n"           // 8
        "  MenuItemImage selector=nope\n"                        // 9
        "  Sprite class=Popup name=notASprite\n"                 // 10
        "  Sprite name=noFrame frame=no_such_frame.png\n"        // 11
        "  Node name=fine\n");                                   // 12
    ASSERT_TRUE(root) << reader.lastError();
    EXPECT_EQ(reader.lastError(), "");

    struct Expect {
        int line;
        const char* what;
    };
    const Expect expected[] = {{3, "refused"},           {4, "noSuchSelector"}, {5, "NoSuchClass"},
                               {6, "lost"},              {7, "stray"},          {8, "no/such/picture.png"},
                               {9, "nope"},              {10, "Popup"},         {11, "no_such_frame.png"}};
    // Every problem must show up twice: in the reader's warnings and as a log line with the same
    // file and line prefix.
    for (const auto& e : expected) {
        EXPECT_TRUE(warned(e.line, e.what)) << "line " << e.line << " " << e.what;
        bool inLog = false;
        for (const auto& l : log.lines)
            inLog |= l.rfind("t.ccbi:" + std::to_string(e.line) + ": ", 0) == 0;
        EXPECT_TRUE(inLog) << "line " << e.line << " not logged";
    }
    EXPECT_FALSE(warned(12, "fine"));

    auto* popup = static_cast<Recorder*>(root.get());
    // "refused" was turned down, and "lost" and "stray" had no owner to go to. A missing picture,
    // an unknown class or a class of the wrong type does not stop a node from being bound.
    EXPECT_EQ(popup->memberNames(), (std::vector<std::string>{"fallback", "pic", "notASprite", "noFrame", "fine"}));
    Node* fallback = popup->member("fallback");
    EXPECT_EQ(fallback->getTag(), 9);
    EXPECT_EQ(dynamic_cast<Recorder*>(fallback), nullptr);   // made as a plain Node
    EXPECT_NE(dynamic_cast<Sprite*>(popup->member("notASprite")), nullptr);  // the base type, not the Layer
    EXPECT_EQ(root->getChildrenCount(), 10u);
}

// ------------------------------------------------------------------ geometry

TEST_F(SceneReaderTest, PercentPositionsAndSizesAreOfTheParent) {
    Ptr<Node> root = read(
        "Node size=50%,50% pos=50%,25%\n"
        "  Node name=half size=50%,10% pos=100%,0\n"
        "    Node name=corner pos=100%,100%\n"
        "    Node name=mixed pos=25%,-12.5\n"
        "  Node name=abs pos=-20,30.5 size=10,10\n"
        "  Layer name=layer\n"
        "    Node name=inLayer pos=50%,50%\n");
    ASSERT_TRUE(root) << reader.lastError();
    // Half of 1280 is 640 and half of 720 is 360. The position works likewise: 50% of 1280 is 640
    // and 25% of 720 is 180.
    EXPECT_EQ(root->getContentSize(), Size(640, 360));  // of the 1280 x 720 design area
    EXPECT_EQ(root->getPosition(), Vec2(640, 180));
    Node* half = root->findByName("half");
    // The root is now the base: 50% of 640 is 320 and 10% of 360 is 36. The size must be settled
    // before the children are placed, since corner and mixed use it in turn.
    EXPECT_EQ(half->getContentSize(), Size(320, 36));
    EXPECT_EQ(half->getPosition(), Vec2(640, 0));
    EXPECT_EQ(root->findByName("corner")->getPosition(), Vec2(320, 36));
    // Each axis chooses its own unit: 25% of 320 is 80, while -12.5 is taken as it stands. The
    // fractions here are exact in binary, so comparing floats for equality works.
    EXPECT_EQ(root->findByName("mixed")->getPosition(), Vec2(80, -12.5f));
    EXPECT_EQ(root->findByName("abs")->getPosition(), Vec2(-20, 30.5f));
    EXPECT_EQ(root->findByName("abs")->getContentSize(), Size(10, 10));
    // A layer made without size= has the engine's own size, and percentages follow it.
    Node* layer = root->findByName("layer");
    // Taken from the engine and not written as numbers, so the test holds whatever size a new
    // layer has.
    const Size ls = layer->getContentSize();
    EXPECT_EQ(root->findByName("inLayer")->getPosition(), Vec2(ls.width / 2, ls.height / 2));
}

TEST_F(SceneReaderTest, CommonPropertiesReachTheNode) {
    Ptr<Node> root = read(
        "Node\n"
        "  Node name=a anchor=0.25,0.75 ignoreAnchor=true rotation=-30 opacity=128 color=10,20,30 z=2\n"
        "  Node name=b scale=2 scaleY=-1.5 visible=false tag=-7 z=-1\n"
        "  Node name=c\n"
        "  LayerColor name=shade color=1,2,3,40 size=50,60 touchPriority=-5 swallows=false\n"
        "  LayerColor name=solid color=9,8,7,40 opacity=200\n");
    ASSERT_TRUE(root) << reader.lastError();
    Node* a = root->findByName("a");
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_TRUE(a->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(a->getRotation(), -30);
    EXPECT_EQ(a->getOpacity(), 128);
    EXPECT_EQ(a->getColor(), Color3B(10, 20, 30));
    Node* b = root->findByName("b");
    EXPECT_EQ(b->getScaleX(), 2);
    // scale=2 applies to both axes and scaleY= replaces the vertical one, leaving 2 across and
    // -1.5 down. A negative value is accepted.
    EXPECT_EQ(b->getScaleY(), -1.5f);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getTag(), -7);
    // Draw order follows z, not file order.
    const auto& kids = root->getChildren();
    ASSERT_EQ(kids.size(), 5u);
    // b is second in the file but has z=-1, so it moves to the front of the list; a is first in
    // the file but has z=2, so it ends at the back. The other three have no z= and stay between.
    EXPECT_EQ(kids.front()->getName(), "b");
    EXPECT_EQ(kids.back()->getName(), "a");

    auto* shade = dynamic_cast<LayerColor*>(root->findByName("shade"));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getColor(), Color3B(1, 2, 3));
    // The fourth number of a LayerColor colour is its alpha and ends up as the opacity, as there
    // is no opacity= on this line.
    EXPECT_EQ(shade->getOpacity(), 40);
    EXPECT_EQ(shade->getContentSize(), Size(50, 60));
    EXPECT_EQ(shade->getTouchPriority(), -5);
    EXPECT_EQ(root->findByName("solid")->getOpacity(), 200);  // opacity= wins over the colour's alpha
}

TEST_F(SceneReaderTest, WidgetPropertiesReachTheWidgets) {
    LogCapture quiet(true);  // no fonts or pictures here; their loaders may complain
    // There are two layers of escaping. The C++ literal leaves a backslash and n in the scene
    // text, and the reader turns those into the line break expected below. The comma inside the
    // quotes is plain text.
    Ptr<Node> root = read(
        "Node\n"
        "  Label name=coins text=\"1,000\\ncoins \\\"gold\\\"\" font=\"Arial Bold\" fontSize=28 color=255,200,0\n"
        "  Label name=plain text=x\n"
        "  ControlButton name=btn title=\"Buy\" titleDisabled=\"Sold\" font=\"Marker Felt\" fontSize=22 "
        "enabled=false\n"
        "  ControlButton name=bare\n"
        "  Menu name=menu enabled=false\n"
        "    MenuItemImage name=item enabled=false\n"
        "  ProgressTimer name=bar sprite=missing.png type=bar percent=40\n"
        "  ProgressTimer name=ring sprite=missing.png type=radial percent=75.5\n");
    ASSERT_TRUE(root) << reader.lastError();
    auto* coins = dynamic_cast<Label*>(root->findByName("coins"));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "1,000\ncoins \"gold\"");
    EXPECT_EQ(coins->getFontSize(), 28);
    EXPECT_EQ(coins->getColor(), Color3B(255, 200, 0));
    auto* plain = dynamic_cast<Label*>(root->findByName("plain"));
    ASSERT_NE(plain, nullptr);
    // The size a label gets when the line has no fontSize=.
    EXPECT_EQ(plain->getFontSize(), 20);

    auto* btn = dynamic_cast<ControlButton*>(root->findByName("btn"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->getTitleForState(ControlState::Normal), "Buy");
    // No highlighted title is given, so this state shows the normal one, while the disabled state
    // has its own.
    EXPECT_EQ(btn->getTitleForState(ControlState::Highlighted), "Buy");
    EXPECT_EQ(btn->getTitleForState(ControlState::Disabled), "Sold");
    EXPECT_FALSE(btn->isEnabled());
    ASSERT_NE(btn->getTitleLabel(), nullptr);
    EXPECT_EQ(btn->getTitleLabel()->getFontSize(), 22);
    auto* bare = dynamic_cast<ControlButton*>(root->findByName("bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(bare->getTitleLabel(), nullptr);  // code may set a caption later
    EXPECT_TRUE(bare->isEnabled());

    EXPECT_FALSE(static_cast<Menu*>(root->findByName("menu"))->isEnabled());
    EXPECT_FALSE(static_cast<MenuItemImage*>(root->findByName("item"))->isEnabled());
    auto* bar = dynamic_cast<ProgressTimer*>(root->findByName("bar"));
    auto* ring = dynamic_cast<ProgressTimer*>(root->findByName("ring"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::Bar);
    EXPECT_EQ(bar->getPercentage(), 40);
    EXPECT_EQ(ring->getType(), ProgressTimer::Type::Radial);
    EXPECT_EQ(ring->getPercentage(), 75.5f);
}

// ------------------------------------------------------------------ malformed input

TEST_F(SceneReaderTest, MalformedLinesFailNamingFileAndLine) {
    struct Case {
        std::string text;
        int line;
        std::string what;
    };
    std::string deep = "Node\n";
    for (int d = 1; d < 70; ++d) deep += std::string(2 * d, ' ') + "Node\n";
    // Each case is a text, the line to be blamed and a fragment of the message. Blank lines and
    // comments count as lines, and so do lines ending in a carriage return. Among the numbers,
    // 99999999999 does not fit a 32-bit int and 1e999 is beyond the range of a double.
    const Case cases[] = {
        {"Layer\n  Sprit name=x\n", 2, "unknown node type 'Sprit'"},
        {"Layer\n   Node\n", 2, "indented by 3 spaces"},
        {"Layer\n\tNode\n", 2, "tab"},
        {"Layer\n  Node\n      Node\n", 3, "more than one level"},
        {"Layer\nLayer\n", 2, "second root"},
        {"  Node\nLayer\n", 1, "before the root"},
        {"Layer\n  Label text=\"open\n", 2, "unterminated"},
        {"Layer\n  Label text=\"ends in backslash\\\n", 2, "unterminated"},
        {"Layer\n  Label text=\"a\"b\n", 2, "after a closing quote"},
        {"Layer\n  Label text=\"bad \\q\"\n", 2, "unknown escape"},
        {"Layer\n  Node name=a\"b\n", 2, "quote inside"},
        {"Layer\n  Node tag\n", 2, "expected key=value"},
        {"Layer\n  Node =5\n", 2, "expected key=value"},
        {"Layer\n  Node tag=\n", 2, "no value for 'tag'"},
        {"Layer\n  Node colour=1,2,3\n", 2, "'colour' is not a property of Node"},
        {"Layer\n  Label size=10,10\n", 2, "'size' is not a property of Label"},
        {"Layer\n  Node selector=onButtonPressed\n", 2, "'selector' is not a property of Node"},
        {"Layer\n  Node tag=1 tag=2\n", 2, "'tag' given twice"},
        {"Layer\n  Node pos=1,two\n", 2, "'pos'"},
        {"Layer\n  Node pos=1\n", 2, "'pos'"},
        {"Layer\n  Node pos=1,2,3\n", 2, "'pos'"},
        {"Layer\n  Node anchor=50%,50%\n", 2, "'anchor'"},
        {"Layer\n  Node opacity=256\n", 2, "'opacity'"},
        {"Layer\n  Node opacity=-1\n", 2, "'opacity'"},
        {"Layer\n  Node visible=yes\n", 2, "true or false"},
        {"Layer\n  Node rotation=nan\n", 2, "'rotation'"},
        {"Layer\n  Node scale=1e999\n", 2, "'scale'"},
        {"Layer\n  Node tag=99999999999\n", 2, "'tag'"},
        {"Layer\n  Node tag=1.5\n", 2, "'tag'"},
        {"Layer\n  Node color=1,2,3,4\n", 2, "'color'"},
        {"Layer\n  LayerColor color=1,2,3,4,5\n", 2, "'color'"},
        {"Layer\n  Scale9Sprite insets=1,2,3\n", 2, "'insets'"},
        {"Layer\n  ProgressTimer sprite=a.png type=square\n", 2, "one of bar,radial"},
        {"Layer\n  Label align=middle\n", 2, "'align'"},
        {"Layer\n  Sprite file=a.png frame=b.png\n", 2, "not both"},
        {"Layer\n  Label bmfont=f.fnt fontSize=3\n", 2, "bmfont="},
        {"Layer\n  Label fontSize=0\n", 2, "fontSize"},
        {"Layer\n  ProgressTimer type=bar\n", 2, "needs sprite="},
        {"Layer\n  sheet x.plist\n", 2, "sheet must not be indented"},
        {"sheet\nLayer\n", 1, "sheet needs"},
        {"sheet a.plist b.plist\nLayer\n", 1, "one path"},
        {"# a comment\n\nLayer\n  Nod\n", 4, "'Nod'"},
        {"Layer\r\n  Node\r\n  Node tag=x\r\n", 3, "'tag'"},
        {deep, 65, "deeper than 64"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(read(c.text)) << c.text;
        // The error must begin with file and line, so a right message on the wrong line fails the
        // test too.
        const std::string prefix = "t.ccbi:" + std::to_string(c.line) + ": ";
        EXPECT_EQ(reader.lastError().rfind(prefix, 0), 0u) << c.text << " -> " << reader.lastError();
        EXPECT_NE(reader.lastError().find(c.what), std::string::npos) << c.text << " -> " << reader.lastError();
    }
}

TEST_F(SceneReaderTest, EmptyFileFailsAndSuccessClearsTheError) {
    EXPECT_FALSE(read("# nothing but a comment\n\n   \n"));
    // With no node there is no line to point at, so this message has the file name without a
    // number.
    EXPECT_EQ(reader.lastError(), "t.ccbi: the file holds no node");
    EXPECT_FALSE(read(""));
    EXPECT_FALSE(reader.lastError().empty());
    EXPECT_TRUE(read("Node # a trailing comment\n"));
    // The failed reads above left an error behind; a later success has to empty it, or callers
    // that look at lastError would see a stale one.
    EXPECT_EQ(reader.lastError(), "");
}

// The first three lines are good and the last has a bad tag. Nothing from the good lines may be
// built or bound, so the whole text has to be checked before the first loader is called.
TEST_F(SceneReaderTest, BrokenFileMakesNothingAndBindsNothing) {
    auto owner = make<Recorder>();
    EXPECT_FALSE(read(
        "Layer class=Popup\n"
        "  Node class=Popup name=a owner=owner\n"
        "  ControlButton name=b selector=onButtonPressed owner=owner\n"
        "  Node name=c tag=oops\n",
        owner.get()));
    EXPECT_NE(reader.lastError().find("t.ccbi:4:"), std::string::npos);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(owner->members.empty());  // it would be left holding nodes of a dropped tree
    EXPECT_TRUE(g_journal.empty());
}

// Mangled copies of a good file: each read must end in a tree or in an error, never a crash.
TEST_F(SceneReaderTest, MangledFilesNeverCrash) {
    LogCapture quiet(true);
    // Covers quotes, escapes, percentages, selectors and both forms of owner=, so that damage to
    // single bytes reaches many parts of the reader. The sheet does not exist, which does not make
    // the read fail.
    const std::string good =
        "# fixture\n"
        "sheet no/such/sheet.plist\n"
        "Layer class=Popup size=100%,100%\n"
        "  Node name=mainLayer pos=50%,50% anchor=0.5,0.5 size=640,360 tag=101\n"
        "    Label name=titalText text=\"Quit \\\"now\\\"?\" fontSize=30 pos=50%,80% color=1,2,3\n"
        "    ControlButton name=yes tag=1 title=\"Yes\" selector=onButtonPressed preferred=10%,20 adjust=false\n"
        "    ControlButton tag=100 selector=onButtonPressed owner=owner\n"
        "  LayerColor color=0,0,0,150 opacity=9 z=-1\n"
        "  Menu\n"
        "    MenuItemImage tag=7 selector=onMenu\n"
        "  Node class=Popup name=inner\n"
        "    Node name=x owner=inner scaleX=-1 rotation=45\n";
    auto owner = make<Recorder>();
    // The undamaged text has to read first, otherwise the results of its damaged copies would say
    // little.
    ASSERT_TRUE(read(good, owner.get())) << reader.lastError();

    int trees = 0, errors = 0;
    // A failing ASSERT inside a lambda leaves the lambda and not the test, so the loops below go
    // on with the next text. That form of ASSERT also requires the lambda to return void.
    auto check = [&](const std::string& text) {
        Ptr<Node> n = read(text, owner.get());
        if (n) {
            ++trees;
            ASSERT_EQ(reader.lastError(), "") << text;
        } else {
            ++errors;
            // No line number is asked for, since a text cut down to nothing fails with the message
            // that has none.
            ASSERT_EQ(reader.lastError().rfind("t.ccbi:", 0), 0u) << text;
        }
        // The owner outlives each tree, and the tree is dropped when this lambda ends. Clearing
        // the list keeps pointers to dead nodes from piling up over thousands of reads.
        owner->members.clear();
    };
    // The bound is inclusive, so the cuts run from the empty text to the whole one.
    for (size_t cut = 0; cut <= good.size(); ++cut) check(good.substr(0, cut));
    // Mostly characters with a meaning in the format, plus a zero byte and 0xff. The array has no
    // terminator, so the loop visits just these 13, and std::string carries the zero byte like any
    // other.
    const char nasty[] = {'"', ' ', '\t', '=', ',', '%', '#', '\n', '\\', '\0', '\xff', 'x', '-'};
    for (size_t i = 0; i < good.size(); ++i)
        for (char c : nasty) {
            std::string s = good;
            s[i] = c;
            check(s);
            // The first check overwrites a byte and this one inserts before it, shifting the rest
            // by one. Together they make 26 reads for each position of the text.
            check(good.substr(0, i) + c + good.substr(i));
        }
    // A fixed start makes the sequence the same on every run, so a failing text can be produced
    // again.
    uint32_t seed = 12345;
    for (int n = 0; n < 300; ++n) {
        std::string s = good;
        for (int k = 0; k < 8; ++k) {
            // Unsigned arithmetic wraps at 32 bits by definition, and the generator relies on
            // that.
            seed = seed * 1664525u + 1013904223u;
            // The place comes from the bits above the lowest eight and the new byte from the top
            // eight. The low bits of such a generator repeat after a short cycle, so they are left
            // out. Places may coincide, so a copy has up to eight changed bytes.
            s[(seed >> 8) % s.size()] = static_cast<char>(seed >> 24);
        }
        check(s);
    }
    // Both outcomes were reached, so the mangling did exercise the builder and the errors.
    EXPECT_GT(trees, 0);
    EXPECT_GT(errors, 0);
}

// ------------------------------------------------------------------ files

using TempDir = testdirs::TempFolder;

// Replaces the search paths for one block and puts the old ones back. FileUtils is shared by the
// whole process, so paths left behind would reach later tests.
class SearchPathScope {
public:
    // The old paths are copied in the initializer list, which runs before the body overwrites
    // them.
    explicit SearchPathScope(const std::string& dir) : saved_(FileUtils::getInstance()->getSearchPaths()) {
        FileUtils::getInstance()->setSearchPaths({dir});
    }
    // Also runs when an ASSERT returns from the test early, so the paths are restored on failure
    // too.
    ~SearchPathScope() { FileUtils::getInstance()->setSearchPaths(saved_); }

private:
    std::vector<std::string> saved_;
};

TEST_F(SceneReaderTest, FilesComeFromTheSceneFolderNamedWithOrWithoutIt) {
    TempDir dir;
    dir.write("ccbi/probe.ccbi", "Layer class=Popup tag=42\n  Node name=inside\n");
    dir.write("ccbi/broken.ccbi", "Layer\n  Node tag=x\n");
    // Declared after dir and so destroyed before it, which means the search paths no longer name
    // the folder when dir goes away.
    SearchPathScope scope(dir.path());

    // Both spellings must lead to the same file under ccbi, with or without the folder in front.
    for (const char* name : {"probe.ccbi", "ccbi/probe.ccbi"}) {
        Ptr<Node> n = reader.readNodeGraphFromFile(name);
        ASSERT_TRUE(n) << name << ": " << reader.lastError();
        EXPECT_EQ(n->getTag(), 42);
        EXPECT_EQ(static_cast<Recorder*>(n.get())->memberNames(), std::vector<std::string>{"inside"});
    }
    // A full path works as well, without going through the search path.
    EXPECT_TRUE(reader.readNodeGraphFromFile(dir.path() + "/ccbi/probe.ccbi"));

    EXPECT_FALSE(reader.readNodeGraphFromFile("missing.ccbi"));
    EXPECT_NE(reader.lastError().find("missing.ccbi"), std::string::npos);
    EXPECT_NE(reader.lastError().find("not found"), std::string::npos);

    EXPECT_FALSE(reader.readNodeGraphFromFile("broken.ccbi"));
    // The error quotes the name as the caller gave it, without the ccbi folder in which the file
    // was found.
    EXPECT_EQ(reader.lastError().rfind("broken.ccbi:2: ", 0), 0u) << reader.lastError();
}

// The example in docs/scene-files.md is read as it stands.
TEST_F(SceneReaderTest, DocumentedExampleReads) {
    const char* src = std::getenv("SMOKESTACK_SOURCE_DIR");
    if (!src) GTEST_SKIP() << "SMOKESTACK_SOURCE_DIR not set";
    std::ifstream in(std::string(src) + "/docs/scene-files.md");
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    size_t at = doc.find("## A complete example");
    ASSERT_NE(at, std::string::npos);
    // Looks for three backquotes directly followed by a line break, so the example's opening fence
    // must carry no language name.
    size_t open = doc.find("```\n", at);
    ASSERT_NE(open, std::string::npos);
    size_t close = doc.find("```", open + 4);
    ASSERT_NE(close, std::string::npos);
    // The opening fence is four characters with its line break. With open at 100 and close at 250,
    // the text starts at 104 and is 146 characters long.
    const std::string example = doc.substr(open + 4, close - open - 4);

    // The example's root uses this class, so without a loader the root would not be a Recorder and
    // the cast below would give null.
    reader.registerClass("QuitScreen", [] { return Ptr<Node>(make<Recorder>()); });
    LogCapture quiet(true);  // the example's pictures are not in the test's assets
    Ptr<Node> root = read(example);
    ASSERT_TRUE(root) << reader.lastError();
    // Warnings about pictures are expected here. One that mentions a member or a class would mean
    // that the documented scene no longer fits the reader.
    for (const auto& w : reader.lastWarnings()) {
        EXPECT_EQ(w.find("member"), std::string::npos) << w;
        EXPECT_EQ(w.find("class"), std::string::npos) << w;
    }
    auto* quit = dynamic_cast<Recorder*>(root.get());
    ASSERT_NE(quit, nullptr);
    // member() gives null for a name that was not bound, so renaming either button in the document
    // means changing these lines as well.
    static_cast<ControlButton*>(quit->member("yesButton"))->activate();
    static_cast<ControlButton*>(quit->member("noButton"))->activate();
    EXPECT_EQ(quit->presses, (std::vector<std::string>{"button 1", "button 100"}));
}

// ------------------------------------------------------------------ pictures

// Real pictures need a renderer: a headless one, torn down with the caches after the test.
class SceneReaderPictureTest : public SceneReaderTest {
protected:
    void SetUp() override {
        // The base part comes first because it registers the classes and clears the journal for
        // this test too.
        SceneReaderTest::SetUp();
        Director::getInstance()->setBackend(createHeadlessBackend(320, 180));
        Director::getInstance()->setDesignResolutionSize(1280, 720);
        // The picture sizes differ on purpose of the checks: 8 by 6 for red.png, and 10 by 4 for
        // the dot.png frame cut from the 16 by 16 sheet. A size found in the tree thus tells which
        // picture was used.
        fixtures::writePng(dir.path() + "/red.png", 8, 6, fixtures::argb(255, 0, 0));
        fixtures::writePng(dir.path() + "/mini.png", 16, 16, fixtures::argb(0, 0, 255));
        fixtures::writePlist(dir.path() + "/mini.plist", "mini.png",
                             {{"dot.png", fixtures::rect(2, 2, 10, 4), "{0,0}", false, fixtures::pair(10, 4),
                               fixtures::rect(0, 0, 10, 4)}});
    }
    void TearDown() override {
        // The frame and texture caches are emptied while the Director and its backend still exist;
        // the Director goes last.
        SpriteFrameCache::getInstance()->removeAll();
        TextureCache::getInstance()->removeAll();
        Director::destroyInstance();
    }
    // A member and not a local of SetUp, so the files are there for the whole test. It is
    // destroyed with the fixture, after TearDown has emptied the caches.
    TempDir dir;
};

TEST_F(SceneReaderPictureTest, PicturesFromFilesAndSheetsGiveTheirSizes) {
    const std::string red = dir.path() + "/red.png";
    // The sheet line stands before the root and without indentation. The frame= and picture keys
    // below can then use dot.png by its frame name, next to red.png by its full path.
    Ptr<Node> root = read(
        "sheet " + dir.path() + "/mini.plist\n"
        "Node size=100,20\n"
        "  Sprite name=pic file=" + red + " flipX=true\n"
        "    Node name=mid pos=50%,50%\n"
        "  Sprite name=fromSheet frame=dot.png\n"
        "  Scale9Sprite name=panel frame=dot.png insets=3,1,4,2 preferred=200%,50\n"
        "  ControlButton name=btn normal=" + red + " highlighted=dot.png adjust=false\n"
        "  ProgressTimer name=bar sprite=dot.png type=bar percent=50\n"
        "  Menu\n"
        "    MenuItemImage name=item normal=dot.png selected=" + red + "\n");
    ASSERT_TRUE(root) << reader.lastError();
    // Calling front() on an empty list would be undefined, but gtest evaluates the streamed part
    // only when the check fails, and then there is at least one warning.
    EXPECT_TRUE(reader.lastWarnings().empty()) << reader.lastWarnings().front();

    auto* pic = static_cast<Sprite*>(root->findByName("pic"));
    EXPECT_EQ(pic->getContentSize(), Size(8, 6));
    EXPECT_TRUE(pic->isFlippedX());
    EXPECT_EQ(root->findByName("mid")->getPosition(), Vec2(4, 3));  // percent of the picture's size

    SpriteFrame* dot = SpriteFrameCache::getInstance()->getSpriteFrameByName("dot.png");
    ASSERT_NE(dot, nullptr);
    auto* fromSheet = static_cast<Sprite*>(root->findByName("fromSheet"));
    // Compared by address: the sprite must use the very frame held in the cache and not a copy of
    // equal size.
    EXPECT_EQ(fromSheet->getSpriteFrame(), dot);
    EXPECT_EQ(fromSheet->getContentSize(), Size(10, 4));
    auto* panel = static_cast<Scale9Sprite*>(root->findByName("panel"));
    EXPECT_EQ(panel->getSpriteFrame(), dot);
    // The width is 200% of the root's 100 and the height is the plain 50, so preferred= follows
    // the same percentage rule as size= and may go past 100%.
    EXPECT_EQ(panel->getContentSize(), Size(200, 50));

    auto* btn = static_cast<ControlButton*>(root->findByName("btn"));
    ASSERT_NE(btn->getBackgroundForState(ControlState::Normal), nullptr);
    ASSERT_NE(btn->getBackgroundForState(ControlState::Highlighted), nullptr);
    EXPECT_EQ(btn->getBackgroundForState(ControlState::Highlighted)->getSpriteFrame(), dot);
    // adjust=false concerns the button; the background still reports the size of the picture it
    // was made from.
    EXPECT_EQ(btn->getBackgroundForState(ControlState::Normal)->getOriginalSize(), Size(8, 6));

    auto* bar = static_cast<ProgressTimer*>(root->findByName("bar"));
    EXPECT_EQ(bar->getSprite()->getSpriteFrame(), dot);
    // The timer takes the full size of its picture. Being at 50 percent does not shrink its
    // content size to half of 10.
    EXPECT_EQ(bar->getContentSize(), Size(10, 4));
}

}  // namespace
