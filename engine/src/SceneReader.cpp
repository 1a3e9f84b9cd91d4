/*
 * Turns an indented text description of a scene into a tree of engine nodes and connects named
 * nodes and selectors to the objects that want them. readNodeGraphFromFile finds the text and
 * passes it to readNodeGraphFromString, where Parser makes a Doc of Line records, checking keys
 * and values against the tables in types(), layerKeys() and commonKeys(). SceneReader::Build then
 * walks that Doc from the root down: create, applyOwn, applyCommon, addChild, bind, then the
 * children. Nodes made by registered factories are told last, once the whole tree stands. A parse
 * problem gives null and sets error_, while trouble during building becomes a warning and the tree
 * is still returned. A class must be registered before a read that names it, or a plain node takes
 * its place.
 */
#include "eng/SceneReader.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string_view>

#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "eng/Texture.h"
#include "eng/Widgets.h"

// The file is read in two passes: the whole text is parsed and every value checked first,
// and only then are nodes made. So a malformed file makes no node, calls no factory and
// binds nothing to an owner that would be left holding nodes of a discarded tree.

namespace eng {
namespace {

// Deeper trees than this are surely broken input, and building them would recurse deeply.
constexpr int kMaxDepth = 64;

// How the text of a value is read; parseValue has one case for each. PairPct is a Pair whose
// numbers may each end in %, and Color34 is a Color3 that may carry a fourth number for alpha.
enum class Kind { Text, Int, Byte, Float, Bool, Pair, PairPct, Color3, Color34, Rect4, Choice };

// The views point at string literals in the static tables below, so a KeyDef can be copied without
// owning any text.
struct KeyDef {
    std::string_view key;
    Kind kind;
    std::string_view choices = {};  // Choice: "a|b|c"
};

// The parsed form of one value. The key's Kind decides which fields are filled and the rest keep
// their defaults, so a reader must look at the field that matches the Kind in the table. Colour
// parts are kept in f as whole numbers 0-255, which a float holds exactly.
struct Value {
    std::string text;  // Text, Choice
    int i = 0;         // Int, Byte
    bool b = false;    // Bool
    float f[4] = {0, 0, 0, 0};
    bool pct[2] = {false, false};
    int count = 0;  // numbers in a list
};

// A new entry needs a row in types() to be reachable from a file, and cases in makeBase, isOfType
// and applyOwn. Without its isOfType case, a class= node of that type would be rejected as the
// wrong type.
enum class T { Node, Layer, LayerColor, Sprite, Scale9Sprite, Label, ControlButton, Menu, MenuItemImage,
               ProgressTimer, ClippingLayer };

struct TypeDef {
    std::string_view name;
    T t;
    bool layer;                                 // takes the touch keys
    std::vector<KeyDef> keys;                   // its own (they win over the common ones)
    std::vector<std::string_view> withoutKeys;  // common keys it does not take
};

// Built on the first call and never changed afterwards. findKey hands out pointers into this
// table, and the same holds for layerKeys() and types(), whose rows Line::type points at.
const std::vector<KeyDef>& commonKeys() {
    static const std::vector<KeyDef> k = {
        {"class", Kind::Text},  {"name", Kind::Text},        {"owner", Kind::Text},  {"tag", Kind::Int},
        {"pos", Kind::PairPct}, {"anchor", Kind::Pair},      {"size", Kind::PairPct}, {"scale", Kind::Float},
        {"scaleX", Kind::Float}, {"scaleY", Kind::Float},    {"rotation", Kind::Float}, {"z", Kind::Int},
        {"visible", Kind::Bool}, {"opacity", Kind::Byte},    {"color", Kind::Color3},
        {"ignoreAnchor", Kind::Bool},
    };
    return k;
}

const std::vector<KeyDef>& layerKeys() {
    static const std::vector<KeyDef> k = {
        {"touchEnabled", Kind::Bool}, {"touchPriority", Kind::Int}, {"swallows", Kind::Bool}};
    return k;
}

// Each row gives the name as written in a file, the T, whether touch keys are accepted, the type's
// own keys and the common keys it refuses. Accepting a key here only lets it through the parser:
// applyOwn, applyButton, applyCommon or bind must also read it, or it has no effect.
const std::vector<TypeDef>& types() {
    static const std::vector<TypeDef> t = {
        {"Node", T::Node, false, {}, {}},
        {"Layer", T::Layer, true, {}, {}},
        {"LayerColor", T::LayerColor, true, {{"color", Kind::Color34}}, {}},
        {"Sprite", T::Sprite, false,
         {{"file", Kind::Text}, {"frame", Kind::Text}, {"flipX", Kind::Bool}, {"flipY", Kind::Bool}}, {}},
        {"Scale9Sprite", T::Scale9Sprite, false,
         {{"file", Kind::Text}, {"frame", Kind::Text}, {"insets", Kind::Rect4}, {"preferred", Kind::PairPct}}, {}},
        {"Label", T::Label, false,
         {{"text", Kind::Text}, {"font", Kind::Text}, {"fontSize", Kind::Float}, {"bmfont", Kind::Text},
          {"dimensions", Kind::PairPct}, {"align", Kind::Choice, "left|center|right"}},
         {"size"}},
        {"ControlButton", T::ControlButton, true,
         {{"normal", Kind::Text}, {"highlighted", Kind::Text}, {"disabled", Kind::Text}, {"insets", Kind::Rect4},
          {"title", Kind::Text}, {"titleHighlighted", Kind::Text}, {"titleDisabled", Kind::Text},
          {"titleColor", Kind::Color3}, {"titleColorHighlighted", Kind::Color3},
          {"titleColorDisabled", Kind::Color3}, {"font", Kind::Text}, {"fontSize", Kind::Float},
          {"preferred", Kind::PairPct}, {"adjust", Kind::Bool}, {"enabled", Kind::Bool},
          {"zoomOnTouchDown", Kind::Bool}, {"selector", Kind::Text}},
         {"size"}},
        {"Menu", T::Menu, true, {{"enabled", Kind::Bool}}, {}},
        {"MenuItemImage", T::MenuItemImage, false,
         {{"normal", Kind::Text}, {"selected", Kind::Text}, {"disabled", Kind::Text}, {"enabled", Kind::Bool},
          {"selector", Kind::Text}},
         {}},
        {"ProgressTimer", T::ProgressTimer, false,
         {{"sprite", Kind::Text}, {"type", Kind::Choice, "bar|radial"}, {"midpoint", Kind::Pair},
          {"rate", Kind::Pair}, {"percent", Kind::Float}, {"reverse", Kind::Bool}},
         {}},
        {"ClippingLayer", T::ClippingLayer, true, {}, {}},
    };
    return t;
}

// The match is exact and case-sensitive; null means the word is no node type and parseLine reports
// it.
const TypeDef* findType(std::string_view name) {
    for (const auto& t : types())
        if (t.name == name) return &t;
    return nullptr;
}

// The search order carries the rules. Own keys come first, so color on a LayerColor is the Color34
// of its row and not the common Color3. The refused keys are tested next, which is why size on a
// Label gives null although commonKeys() has it. Touch keys and then common keys follow.
const KeyDef* findKey(const TypeDef& td, std::string_view key) {
    for (const auto& k : td.keys)
        if (k.key == key) return &k;
    for (auto w : td.withoutKeys)
        if (w == key) return nullptr;
    if (td.layer)
        for (const auto& k : layerKeys())
            if (k.key == key) return &k;
    for (const auto& k : commonKeys())
        if (k.key == key) return &k;
    return nullptr;
}

struct Prop {
    std::string key;
    Value v;
};

// One node line of the file with its checked properties. Children are held by unique_ptr, so a
// Line stays at the same address when a children vector grows, and the parser's stack of raw
// pointers stays valid.
struct Line {
    int lineNo = 0;
    const TypeDef* type = nullptr;
    std::vector<Prop> props;
    std::vector<std::unique_ptr<Line>> children;

    // Null when the key was not given, which lets callers leave the node's own default alone. A
    // key can occur once at most, since parseLine refuses repeats. The pointer leads into props,
    // so it must not be kept while properties are still being added.
    const Value* get(std::string_view k) const {
        for (const auto& p : props)
            if (p.key == k) return &p.v;
        return nullptr;
    }
    bool has(std::string_view k) const { return get(k) != nullptr; }
};

struct Doc {
    // Each sheet path is paired with its line number, so a failed load can be reported at the
    // right place after parsing is over.
    std::vector<std::pair<int, std::string>> sheets;
    std::unique_ptr<Line> root;
};

struct ParseError {
    int line;
    std::string msg;
};

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    // vsnprintf cuts longer text to 511 characters plus the terminator, so a very long key
    // shortens the message instead of overrunning the buffer.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Quoted in messages; long or odd input is cut so a message stays one readable line.
std::string shown(std::string_view s) {
    std::string out;
    // The cut counts bytes, and control characters such as a tab become '?'. A 50-byte value is
    // shown as its first 40 bytes and "...".
    for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (s.size() > 40) out += "...";
    return out;
}

bool isIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be one finite number. from_chars stops at the first character it
// cannot use, so "12px" is caught by the end check, and it accepts "inf" and "nan", which isfinite
// turns away. Trimming allows spaces after commas in quoted lists such as "10, 20".
bool parseFloat(std::string_view s, float& out) {
    s = trim(s);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// The end check refuses "1.5", where reading stops at the dot, and a number too large for int is
// refused through r.ec.
bool parseInt(std::string_view s, int& out) {
    s = trim(s);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Always gives at least one part, and empty parts are kept: "1,,2" gives three, the middle one
// empty, so the number parsers reject it instead of the list quietly shrinking to two. The parts
// are views into s and must not outlive it.
std::vector<std::string_view> splitList(std::string_view s, char sep = ',') {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(sep, start);
        parts.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Empty when the value is good, else what was expected.
std::string parseValue(const KeyDef& k, const std::string& raw, Value& v) {
    switch (k.kind) {
        case Kind::Text:
            v.text = raw;
            return {};
        case Kind::Choice: {
            // The text must equal one of the choices exactly, so applyOwn can compare against the
            // same literals and treat whatever is left as the last choice.
            for (auto c : splitList(k.choices, '|'))
                if (c == raw) {
                    v.text = raw;
                    return {};
                }
            std::string list(k.choices);
            for (auto& c : list)
                if (c == '|') c = ',';
            return "one of " + list;
        }
        case Kind::Int:
            return parseInt(raw, v.i) ? std::string() : "a whole number";
        case Kind::Byte:
            // The range check here is what allows applyCommon to cast the number to uint8_t
            // without losing any of it.
            return parseInt(raw, v.i) && v.i >= 0 && v.i <= 255 ? std::string() : "a whole number 0-255";
        case Kind::Float:
            v.count = 1;
            return parseFloat(raw, v.f[0]) ? std::string() : "a number";
        case Kind::Bool:
            if (raw == "true") v.b = true;
            else if (raw == "false") v.b = false;
            else return "true or false";
            return {};
        case Kind::Pair:
        case Kind::PairPct: {
            const bool pct = k.kind == Kind::PairPct;
            const char* want = pct ? "two numbers X,Y (each may end in %)" : "two numbers X,Y";
            auto parts = splitList(raw);
            if (parts.size() != 2) return want;
            for (int i = 0; i < 2; ++i) {
                std::string_view p = trim(parts[i]);
                // The sign is taken off and remembered before the number is read, for each of the
                // two parts by itself. "50%,10" gives f = 50, 10 and pct = true, false. A lone "%"
                // leaves empty text, which parseFloat refuses.
                if (pct && !p.empty() && p.back() == '%') {
                    v.pct[i] = true;
                    p.remove_suffix(1);
                }
                if (!parseFloat(p, v.f[i])) return want;
            }
            v.count = 2;
            return {};
        }
        case Kind::Rect4: {
            auto parts = splitList(raw);
            if (parts.size() != 4) return "four numbers X,Y,W,H";
            for (int i = 0; i < 4; ++i)
                if (!parseFloat(parts[i], v.f[i])) return "four numbers X,Y,W,H";
            v.count = 4;
            return {};
        }
        case Kind::Color3:
        case Kind::Color34: {
            const bool alpha = k.kind == Kind::Color34;
            const char* want = alpha ? "R,G,B or R,G,B,A, each 0-255" : "R,G,B, each 0-255";
            auto parts = splitList(raw);
            if (parts.size() != 3 && !(alpha && parts.size() == 4)) return want;
            // Parts are read as whole numbers, so "0.5,1,1" is refused. The count stored below
            // tells applyOwn whether an alpha was written: 3 for "10,20,30", 4 for "10,20,30,128".
            for (size_t i = 0; i < parts.size(); ++i) {
                int c = 0;
                if (!parseInt(parts[i], c) || c < 0 || c > 255) return want;
                v.f[i] = static_cast<float>(c);
            }
            v.count = static_cast<int>(parts.size());
            return {};
        }
    }
    // Reached only by a Kind that has no case above; returning text makes parseLine refuse the
    // value.
    return "a value";
}

// Rules that join two keys of one line.
void checkLine(const Line& l) {
    // Throws, so the first broken rule ends the parse. By now each value has passed parseValue,
    // and the cases below can read the fields without checking them again.
    auto fail = [&](std::string msg) { throw ParseError{l.lineNo, std::move(msg)}; };
    switch (l.type->t) {
        case T::Sprite:
        case T::Scale9Sprite:
            if (l.has("file") && l.has("frame")) fail("give file= or frame=, not both");
            break;
        case T::Label:
            if (l.has("bmfont") && (l.has("font") || l.has("fontSize")))
                fail("bmfont= takes no font= or fontSize=");
            // A Label shares the fontSize rule with ControlButton.
            [[fallthrough]];
        case T::ControlButton:
            if (const Value* fs = l.get("fontSize"); fs && fs->f[0] <= 0) fail("fontSize must be above 0");
            break;
        case T::ProgressTimer:
            // With class= the factory may bring a timer that already has its sprite, so sprite= is
            // demanded of plain timers alone.
            if (!l.has("sprite") && !l.has("class")) fail("ProgressTimer needs sprite=");
            break;
        default:
            break;
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Walks the text line by line and keeps in stack the path from the root to the latest node,
    // where the index is the depth. The returned Doc owns copies of its strings, so the text may
    // go away afterwards.
    Doc parse() {
        // Drops a UTF-8 byte order mark, which would otherwise become part of the first word and
        // make it an unknown node type.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
        Doc doc;
        std::vector<Line*> stack;
        size_t pos = 0;
        int lineNo = 0;
        // The <= lets the last line through when it has no newline. After that line pos is set to
        // size + 1, which ends the loop. Text that ends in a newline, or is empty, yields one
        // final empty line that parseLine skips.
        while (pos <= text_.size()) {
            size_t nl = text_.find('\n', pos);
            std::string_view line = text_.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            pos = nl == std::string_view::npos ? text_.size() + 1 : nl + 1;
            ++lineNo;
            // Accepts files with Windows line ends; otherwise the '\r' would stick to the last
            // value of each line.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            parseLine(line, lineNo, doc, stack);
        }
        if (!doc.root) throw ParseError{0, "the file holds no node"};
        return doc;
    }

private:
    void parseLine(std::string_view line, int lineNo, Doc& doc, std::vector<Line*>& stack) {
        auto fail = [&](std::string msg) { throw ParseError{lineNo, std::move(msg)}; };
        size_t p = 0;
        while (p < line.size() && line[p] == ' ') ++p;
        if (p < line.size() && line[p] == '\t') fail("tab in the indentation: indent with two spaces a level");
        if (p == line.size() || line[p] == '#') return;  // blank or comment
        if (p % 2 != 0) fail(format("indented by %zu spaces: indent with two spaces a level", p));
        const size_t depth = p / 2;

        size_t start = p;
        while (p < line.size() && !isSpace(line[p])) ++p;
        std::string_view word = line.substr(start, p - start);

        // Sheet lines may stand anywhere in the file, even below nodes that use their frames,
        // because Build loads all the sheets before it makes a node.
        if (word == "sheet") {
            if (depth != 0) fail("sheet must not be indented");
            std::string path;
            skipSpaces(line, p);
            if (!readValue(line, p, path, lineNo)) fail("sheet needs the path of a .plist");
            skipSpaces(line, p);
            if (p < line.size() && line[p] != '#') fail("sheet takes one path");
            doc.sheets.emplace_back(lineNo, path);
            return;
        }

        const TypeDef* td = findType(word);
        if (!td) fail(format("unknown node type '%s'", shown(word).c_str()));
        auto node = std::make_unique<Line>();
        node->lineNo = lineNo;
        node->type = td;

        for (;;) {
            skipSpaces(line, p);
            // A '#' starts a comment only where a key could begin. Inside a value it is an
            // ordinary character, so text=a#b keeps all three.
            if (p >= line.size() || line[p] == '#') break;
            size_t ks = p;
            while (p < line.size() && isIdentChar(line[p])) ++p;
            std::string key(line.substr(ks, p - ks));
            if (key.empty() || p >= line.size() || line[p] != '=') {
                // Widens the excerpt to the whole word, so that for "a-b=1" the message shows
                // "a-b=1" and not just the "a" that was read as a key.
                size_t e = ks;
                while (e < line.size() && !isSpace(line[e])) ++e;
                fail(format("expected key=value, found '%s'", shown(line.substr(ks, e - ks)).c_str()));
            }
            ++p;  // '='
            std::string raw;
            if (!readValue(line, p, raw, lineNo)) fail(format("no value for '%s'", key.c_str()));
            const KeyDef* kd = findKey(*td, key);
            if (!kd) fail(format("'%s' is not a property of %s", key.c_str(), std::string(td->name).c_str()));
            if (node->has(key)) fail(format("'%s' given twice", key.c_str()));
            Prop prop{key, {}};
            std::string want = parseValue(*kd, raw, prop.v);
            if (!want.empty())
                fail(format("bad value '%s' for '%s': expected %s", shown(raw).c_str(), key.c_str(), want.c_str()));
            node->props.push_back(std::move(prop));
        }
        // Has to wait for the end of the line, since the rules compare keys that may come in
        // either order.
        checkLine(*node);

        if (depth == 0) {
            if (doc.root) fail("a second root node: a file holds one tree");
            doc.root = std::move(node);
            stack.assign(1, doc.root.get());
            return;
        }
        if (stack.empty()) fail("indented line before the root node");
        // The stack holds one entry more than the depth of the node above. After a node at depth 2
        // it has three entries, so depths 0 to 3 pass here and depth 4 skips a level.
        if (depth > stack.size()) fail("indented more than one level below the line above");
        if (depth >= static_cast<size_t>(kMaxDepth)) fail(format("nested deeper than %d levels", kMaxDepth));
        // Cuts the path back to this line's parent. With the stack at root, A, B, a new node at
        // depth 1 leaves just root; the node becomes root's child and is pushed, giving root, new
        // node. The raw pointer has to be taken before the move, as node is empty after it.
        stack.resize(depth);
        Line* raw = node.get();
        stack.back()->children.push_back(std::move(node));
        stack.push_back(raw);
    }

    static void skipSpaces(std::string_view line, size_t& p) {
        while (p < line.size() && isSpace(line[p])) ++p;
    }

    // A double-quoted text (\" \\ \n inside) or a run of non-space characters.
    static bool readValue(std::string_view line, size_t& p, std::string& out, int lineNo) {
        auto fail = [&](std::string msg) { throw ParseError{lineNo, std::move(msg)}; };
        // Returns false when no value stands here, so the caller can say what was missing, while
        // malformed text throws. An empty quoted text counts as a value: key="" gives an empty
        // string and true.
        if (p >= line.size() || isSpace(line[p])) return false;
        if (line[p] == '"') {
            ++p;
            for (;;) {
                if (p >= line.size()) fail("unterminated quoted text");
                char c = line[p++];
                if (c == '"') break;
                if (c == '\\') {
                    if (p >= line.size()) fail("unterminated quoted text");
                    char e = line[p++];
                    if (e == '"' || e == '\\') out += e;
                    else if (e == 'n') out += '\n';
                    else fail(format("unknown escape '\\%c' (use \\\" \\\\ or \\n)", e));
                } else {
                    out += c;
                }
            }
            // Without this, a="x"b=1 would be read as two properties with no space between them.
            if (p < line.size() && !isSpace(line[p])) fail("text right after a closing quote");
            return true;
        }
        size_t s = p;
        while (p < line.size() && !isSpace(line[p])) {
            if (line[p] == '"') fail("quote inside an unquoted value");
            ++p;
        }
        out.assign(line.substr(s, p - s));
        return true;
    }

    std::string_view text_;
};

// The plain object of a line's type, made with what its type needs at creation.
Ptr<Node> makeBase(const Line& l) {
    // Properties that the create functions take are used here; the rest are set later by applyOwn.
    // A Label starts with empty text for that reason, while its font is settled now, and applyOwn
    // repeats the font only for custom classes.
    switch (l.type->t) {
        case T::Node: return Node::create();
        case T::Layer: return Layer::create();
        case T::LayerColor: return LayerColor::create(Color4B());
        case T::Sprite: return Sprite::create();
        case T::Scale9Sprite: return make<Scale9Sprite>();
        case T::Label: {
            if (const Value* bm = l.get("bmfont")) return Label::createWithBMFont(bm->text, "");
            const Value* font = l.get("font");
            const Value* fs = l.get("fontSize");
            return Label::createWithTTF("", font ? font->text : "Arial Bold", fs ? fs->f[0] : 20.0f);
        }
        case T::ControlButton: return make<ControlButton>();
        case T::Menu: return Menu::create();
        case T::MenuItemImage: return make<MenuItemImage>();
        // Starts with an empty Sprite, so that applyOwn has one to give the picture from sprite=
        // to.
        case T::ProgressTimer: return ProgressTimer::create(Sprite::create());
        case T::ClippingLayer: return ClippingLayer::create(Size());
    }
    return Node::create();
}

// Subclasses pass, and null fails in each case because dynamic_cast of null is null. applyOwn
// relies on this check, since it uses static_cast to the type of the line.
bool isOfType(T t, Node* n) {
    switch (t) {
        case T::Node: return n != nullptr;
        case T::Layer: return dynamic_cast<Layer*>(n) != nullptr;
        case T::LayerColor: return dynamic_cast<LayerColor*>(n) != nullptr;
        case T::Sprite: return dynamic_cast<Sprite*>(n) != nullptr;
        case T::Scale9Sprite: return dynamic_cast<Scale9Sprite*>(n) != nullptr;
        case T::Label: return dynamic_cast<Label*>(n) != nullptr;
        case T::ControlButton: return dynamic_cast<ControlButton*>(n) != nullptr;
        case T::Menu: return dynamic_cast<Menu*>(n) != nullptr;
        case T::MenuItemImage: return dynamic_cast<MenuItemImage*>(n) != nullptr;
        case T::ProgressTimer: return dynamic_cast<ProgressTimer*>(n) != nullptr;
        case T::ClippingLayer: return dynamic_cast<ClippingLayer*>(n) != nullptr;
    }
    return false;
}

Size contentSizeOf(Node* n) {
    // Label measures its text on demand and hides the plain node size.
    if (auto* l = dynamic_cast<Label*>(n)) return l->getContentSize();
    return n->getContentSize();
}

// A percentage is taken of whole, a plain number is used as it is. For pos=50%,10 in a parent 480
// wide and 320 high, the first part gives 50 * 480 / 100 = 240 and the second stays 10.
float resolve(const Value& v, int i, float whole) { return v.pct[i] ? v.f[i] * whole / 100.0f : v.f[i]; }
// Ignores pct, so it fits the keys of Kind::Pair, where parseValue never accepts a percent sign.
Vec2 vec(const Value& v) { return {v.f[0], v.f[1]}; }
Size sizeIn(const Value& v, Size parent) { return {resolve(v, 0, parent.width), resolve(v, 1, parent.height)}; }
// The casts keep the exact values because parseValue lets through whole numbers 0-255 only.
Color3B color3(const Value& v) {
    return {static_cast<uint8_t>(v.f[0]), static_cast<uint8_t>(v.f[1]), static_cast<uint8_t>(v.f[2])};
}
Rect rect(const Value& v) { return {v.f[0], v.f[1], v.f[2], v.f[3]}; }

}  // namespace

// The state of one read: what is being built, for whom, and what went wrong. It keeps references
// to the reader and the file name, so it must not outlive the call that made it. Collecting
// warnings here keeps them apart from those of another read started by a factory or listener.
struct SceneReader::Build {
    Build(SceneReader& r, const std::string& f, Node* o) : reader(r), file(f), owner(o) {}
    SceneReader& reader;
    const std::string& file;
    Node* owner;
    // Set by build as soon as the root node exists, because lines without owner= bind to it. Not
    // owning: the Ptr inside build keeps the node alive.
    Node* root = nullptr;
    std::vector<Ptr<Node>> custom;  // custom-class nodes, children before parents
    std::vector<std::string> warnings;

    // Logs the message at once and also keeps it, in the form file:line: message, for the reader's
    // warnings_.
    void warn(int line, const std::string& msg) {
        std::string s = file + ":" + std::to_string(line) + ": " + msg;
        logWarning("%s", s.c_str());
        warnings.push_back(std::move(s));
    }

    // Runs before any node is made, since pictures given by frame name are looked up in this same
    // cache. A sheet that fails costs a warning, and the frames it lacks are then reported where
    // they are used.
    void loadSheets(const Doc& doc) {
        auto* cache = SpriteFrameCache::getInstance();
        for (const auto& [line, path] : doc.sheets) {
            if (cache->isPlistLoaded(path)) continue;
            if (!cache->addSpriteFramesWithFile(path)) warn(line, "sheet '" + path + "' could not be loaded");
        }
    }

    Ptr<SpriteFrame> frameFromFile(const std::string& path, int line) {
        // Tested apart from loading, so a wrong path and a picture that cannot be read give
        // different warnings.
        if (!FileUtils::getInstance()->isFileExist(path)) {
            warn(line, "picture '" + path + "' not found");
            return nullptr;
        }
        Texture2D* tex = TextureCache::getInstance()->addImage(path);
        if (!tex) {
            warn(line, "picture '" + path + "' could not be loaded");
            return nullptr;
        }
        auto f = SpriteFrame::create(tex, Rect(0, 0, static_cast<float>(tex->getPixelsWide()),
                                              static_cast<float>(tex->getPixelsHigh())));
        f->setOriginalSize(tex->getContentSize());
        return f;
    }

    Ptr<SpriteFrame> frameByName(const std::string& name, int line) {
        Ptr<SpriteFrame> f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!f) warn(line, "sprite frame '" + name + "' not found (is its sheet loaded?)");
        return f;
    }

    // Button and menu pictures: a file when one exists, else a frame of a loaded sheet.
    Ptr<SpriteFrame> picture(const std::string& name, int line) {
        // A file wins over a frame of the same name, and if that file then fails to load, the
        // frame is not tried.
        if (FileUtils::getInstance()->isFileExist(name)) return frameFromFile(name, line);
        Ptr<SpriteFrame> f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!f) warn(line, "picture '" + name + "' not found as a file or a sprite frame");
        return f;
    }

    // Sprite and Scale9Sprite: file= or frame=.
    Ptr<SpriteFrame> fileOrFrame(const Line& l) {
        if (const Value* v = l.get("file")) return frameFromFile(v->text, l.lineNo);
        if (const Value* v = l.get("frame")) return frameByName(v->text, l.lineNo);
        return nullptr;
    }

    // Makes the node of a line through its registered factory or as the plain type. isCustom
    // becomes true only when the factory's node is really used; a fallback node counts as plain,
    // so it gets no onNodeLoaded call. Falling back keeps the rest of the tree and its children in
    // place when a class is unknown.
    Ptr<Node> create(const Line& l, bool& isCustom) {
        isCustom = false;
        const TypeDef& td = *l.type;
        const Value* cls = l.get("class");
        if (!cls) return makeBase(l);
        auto it = reader.classes_.find(cls->text);
        // A class registered with an empty Factory is treated like an unknown one, since calling
        // it would throw.
        if (it == reader.classes_.end() || !it->second) {
            warn(l.lineNo, "unknown class '" + cls->text + "', made as a plain " + std::string(td.name));
            return makeBase(l);
        }
        Factory factory = it->second;  // a copy: the factory may register classes itself
        Ptr<Node> n = factory();
        if (!isOfType(td.t, n.get())) {
            warn(l.lineNo, "class '" + cls->text + "' did not make a " + std::string(td.name) +
                               ", made as a plain " + std::string(td.name));
            return makeBase(l);
        }
        isCustom = true;
        return n;
    }

    // Sets the keys that belong to one type. The static_casts hold because create returns either
    // makeBase's node or one that passed isOfType. It runs before applyCommon, so a common key
    // that touches the same thing has the last word.
    void applyOwn(const Line& l, Node* n, bool isCustom, Size parentSize) {
        const int line = l.lineNo;
        switch (l.type->t) {
            case T::LayerColor:
                if (const Value* c = l.get("color")) {
                    n->setColor(color3(*c));
                    // color=10,20,30 leaves the opacity alone, while color=10,20,30,128 sets it to
                    // 128. An opacity= on the same line is applied later in applyCommon and
                    // replaces that.
                    if (c->count == 4) n->setOpacity(static_cast<uint8_t>(c->f[3]));
                }
                break;
            case T::Sprite: {
                auto* s = static_cast<Sprite*>(n);
                // When the picture is missing, fileOrFrame has already warned and the sprite keeps
                // what it had.
                if (Ptr<SpriteFrame> f = fileOrFrame(l)) s->setSpriteFrame(f.get());
                if (const Value* v = l.get("flipX")) s->setFlippedX(v->b);
                if (const Value* v = l.get("flipY")) s->setFlippedY(v->b);
                break;
            }
            case T::Scale9Sprite: {
                auto* s = static_cast<Scale9Sprite*>(n);
                if (Ptr<SpriteFrame> f = fileOrFrame(l)) s->setSpriteFrame(f.get());
                if (const Value* v = l.get("insets")) s->setCapInsets(rect(*v));
                break;
            }
            case T::Label: {
                auto* lb = static_cast<Label*>(n);
                // A factory takes no arguments, so a custom Label has not seen the font keys yet.
                // For a plain one makeBase has used them.
                if (isCustom) {
                    if (l.has("bmfont")) warn(line, "a Label of a custom class takes font=, not bmfont=; ignored");
                    if (const Value* v = l.get("font")) lb->setFontName(v->text);
                    if (const Value* v = l.get("fontSize")) lb->setFontSize(v->f[0]);
                }
                if (const Value* d = l.get("dimensions")) lb->setDimensions(sizeIn(*d, parentSize));
                if (const Value* a = l.get("align"))
                    lb->setHorizontalAlignment(a->text == "left"    ? TextHAlign::Left
                                               : a->text == "right" ? TextHAlign::Right
                                                                    : TextHAlign::Center);
                if (const Value* v = l.get("text")) lb->setString(v->text);
                break;
            }
            case T::ControlButton: applyButton(l, static_cast<ControlButton*>(n), parentSize); break;
            case T::Menu:
                if (const Value* v = l.get("enabled")) static_cast<Menu*>(n)->setEnabled(v->b);
                break;
            case T::MenuItemImage: {
                auto* item = static_cast<MenuItemImage*>(n);
                // The three pictures are independent: one that cannot be found is warned about by
                // picture() and the others are still set.
                if (const Value* v = l.get("normal"))
                    if (auto f = picture(v->text, line)) item->setNormalImage(Sprite::createWithSpriteFrame(f.get()));
                if (const Value* v = l.get("selected"))
                    if (auto f = picture(v->text, line)) item->setSelectedImage(Sprite::createWithSpriteFrame(f.get()));
                if (const Value* v = l.get("disabled"))
                    if (auto f = picture(v->text, line)) item->setDisabledImage(Sprite::createWithSpriteFrame(f.get()));
                if (const Value* v = l.get("enabled")) item->setEnabled(v->b);
                break;
            }
            case T::ProgressTimer: {
                auto* pt = static_cast<ProgressTimer*>(n);
                if (const Value* v = l.get("sprite")) {
                    Sprite* sp = pt->getSprite();
                    // A timer from a custom factory may come without a sprite; the picture then
                    // has nowhere to go, but the other keys below still apply.
                    if (!sp) {
                        warn(line, "this ProgressTimer has no sprite to show '" + v->text + "'");
                    } else if (auto f = picture(v->text, line)) {
                        sp->setSpriteFrame(f.get());
                        // Gives the timer the size of its new picture, so children placed by
                        // percentage are measured against it. A size= on the line is applied later
                        // and replaces this.
                        pt->setContentSize(sp->getContentSize());
                    }
                }
                if (const Value* v = l.get("type"))
                    pt->setType(v->text == "bar" ? ProgressTimer::Type::Bar : ProgressTimer::Type::Radial);
                if (const Value* v = l.get("midpoint")) pt->setMidpoint(vec(*v));
                if (const Value* v = l.get("rate")) pt->setBarChangeRate(vec(*v));
                if (const Value* v = l.get("reverse")) pt->setReverseDirection(v->b);
                if (const Value* v = l.get("percent")) pt->setPercentage(v->f[0]);
                break;
            }
            // These types have no keys of their own. Naming them instead of using default lets the
            // compiler point out a new T that was forgotten here.
            case T::Node:
            case T::Layer:
            case T::ClippingLayer:
                break;
        }
    }

    void applyButton(const Line& l, ControlButton* b, Size parentSize) {
        const int line = l.lineNo;
        const Value* font = l.get("font");
        const Value* fs = l.get("fontSize");
        const Value* title = l.get("title");
        // Code sets titles later (captions from the game's texts), so every button has a label.
        if (!b->getTitleLabel() || font || fs) {
            // The label is replaced as a whole, so whatever the line does not give is carried over
            // from the old one. With fontSize=30 alone on a button that has a label, the new label
            // keeps the old font name at size 30. A button with no label and no font keys gets
            // "Arial Bold" at 20.
            std::string f = font ? font->text : (b->getTitleLabel() ? b->getTitleLabel()->getFontName() : "Arial Bold");
            float size = fs ? fs->f[0] : (b->getTitleLabel() ? b->getTitleLabel()->getFontSize() : 20.0f);
            b->setTitleLabel(Label::createWithTTF(title ? title->text : "", f, size));
        }
        if (const Value* v = l.get("adjust")) b->setAdjustBackgroundImage(v->b);
        // Only the normal state: the others show it unless given their own, so a caption
        // that code sets later shows in every state.
        if (title) b->setTitleForState(title->text, ControlState::Normal);
        if (const Value* v = l.get("titleHighlighted")) b->setTitleForState(v->text, ControlState::Highlighted);
        if (const Value* v = l.get("titleDisabled")) b->setTitleForState(v->text, ControlState::Disabled);
        if (const Value* v = l.get("titleColor")) b->setTitleColorForState(color3(*v), ControlState::Normal);
        if (const Value* v = l.get("titleColorHighlighted"))
            b->setTitleColorForState(color3(*v), ControlState::Highlighted);
        if (const Value* v = l.get("titleColorDisabled"))
            b->setTitleColorForState(color3(*v), ControlState::Disabled);
        const Value* insets = l.get("insets");
        static constexpr std::pair<std::string_view, ControlState> states[] = {
            {"normal", ControlState::Normal},
            {"highlighted", ControlState::Highlighted},
            {"disabled", ControlState::Disabled}};
        for (const auto& [key, state] : states) {
            // Each state gets its own Scale9Sprite, all with the same insets. A state whose key is
            // absent or whose picture is missing is skipped and keeps the background it had.
            const Value* v = l.get(key);
            if (!v) continue;
            Ptr<SpriteFrame> f = picture(v->text, line);
            if (!f) continue;
            Ptr<Scale9Sprite> bg = Scale9Sprite::createWithSpriteFrame(f.get());
            if (insets) bg->setCapInsets(rect(*insets));
            b->setBackgroundForState(bg.get(), state);
        }
        if (const Value* v = l.get("preferred")) b->setPreferredSize(sizeIn(*v, parentSize));
        if (const Value* v = l.get("zoomOnTouchDown")) b->setZoomOnTouchDown(v->b);
        if (const Value* v = l.get("enabled")) b->setEnabled(v->b);
    }

    // Sets the keys shared by all types, whatever order the file gave them in. The others are read
    // elsewhere: class in create, owner in targetOf, selector in bind and z in build.
    void applyCommon(const Line& l, Node* n, Size parentSize) {
        if (const Value* v = l.get("size")) n->setContentSize(sizeIn(*v, parentSize));
        // ControlButton has a preferred key too, but applyButton has already dealt with it, hence
        // the test of the type.
        if (const Value* v = l.get("preferred"); v && l.type->t == T::Scale9Sprite)
            static_cast<Scale9Sprite*>(n)->setPreferredSize(sizeIn(*v, parentSize));
        if (const Value* v = l.get("anchor")) n->setAnchorPoint(vec(*v));
        if (const Value* v = l.get("ignoreAnchor")) n->setIgnoreAnchorPointForPosition(v->b);
        if (const Value* v = l.get("pos"))
            n->setPosition(resolve(*v, 0, parentSize.width), resolve(*v, 1, parentSize.height));
        // The uniform scale goes first so that a single axis can override it: scale=2 scaleX=3
        // ends with 3 across, in whichever order the keys were written.
        if (const Value* v = l.get("scale")) n->setScale(v->f[0]);
        if (const Value* v = l.get("scaleX")) n->setScaleX(v->f[0]);
        if (const Value* v = l.get("scaleY")) n->setScaleY(v->f[0]);
        if (const Value* v = l.get("rotation")) n->setRotation(v->f[0]);
        if (const Value* v = l.get("tag")) n->setTag(v->i);
        if (const Value* v = l.get("visible")) n->setVisible(v->b);
        if (const Value* v = l.get("opacity")) n->setOpacity(static_cast<uint8_t>(v->i));
        // The color of a LayerColor was already set in applyOwn, together with its optional alpha.
        if (const Value* v = l.get("color"); v && l.type->t != T::LayerColor) n->setColor(color3(*v));
        if (auto* layer = dynamic_cast<Layer*>(n)) {
            if (const Value* v = l.get("touchPriority")) layer->setTouchPriority(v->i);
            if (const Value* v = l.get("swallows")) layer->setSwallowsTouches(v->b);
            // Comes after priority and swallowing, so both are in place when touch is switched on.
            if (const Value* v = l.get("touchEnabled")) layer->setTouchEnabled(v->b);
        }
        // Must happen before the children are built, because their owner= may look this node up by
        // its name.
        if (const Value* v = l.get("name")) n->setName(v->text);
    }

    // Who receives this line's member and selector; null when nobody can.
    Node* targetOf(const Line& l, Node* self, bool& named) {
        // "root" and "owner" are reserved words here. Any other text names an ancestor: the walk
        // starts at the parent and the nearest match wins, so a line cannot name itself. named
        // tells bind whether owner= was written, which decides if a failed name is worth a
        // warning.
        const Value* o = l.get("owner");
        named = o != nullptr;
        if (!o || o->text == "root") return root;
        if (o->text == "owner") return owner;
        for (Node* p = self->getParent(); p; p = p->getParent())
            if (p->getName() == o->text) return p;
        return nullptr;
    }

    std::string ownerText(const Line& l) {
        const Value* o = l.get("owner");
        return o ? o->text : "root";
    }

    // Offers the node to its target under the name and asks the target for the callback of the
    // selector. It needs the node to be in the tree already, since targetOf climbs through
    // getParent. A null target, such as "owner" when the caller passed none, makes both
    // dynamic_casts give null and ends in warnings.
    void bind(const Line& l, Node* n) {
        const Value* name = l.get("name");
        const Value* selector = l.get("selector");
        if (!name && !selector) return;
        bool named = false;
        Node* target = targetOf(l, n, named);
        if (selector) {
            auto* resolver = dynamic_cast<SelectorResolver*>(target);
            bool wired = false;
            if (auto* b = dynamic_cast<ControlButton*>(n)) {
                // With no resolver fn is empty, the same as when the resolver does not know the
                // selector, so both cases lead to the one warning below.
                auto fn = resolver ? resolver->onResolveControlSelector(selector->text) : nullptr;
                if (fn) {
                    b->setTouchUpInside(std::move(fn));
                    wired = true;
                }
            } else if (auto* item = dynamic_cast<MenuItemImage*>(n)) {
                auto fn = resolver ? resolver->onResolveMenuSelector(selector->text) : nullptr;
                if (fn) {
                    item->setCallback(std::move(fn));
                    wired = true;
                }
            }
            if (!wired)
                warn(l.lineNo, "selector '" + selector->text + "' not resolved by " + ownerText(l));
        }
        if (name) {
            auto* assigner = dynamic_cast<MemberAssigner*>(target);
            if (assigner) {
                // A refusal by the assigner is reported even when owner= was left out. A root that
                // is no MemberAssigner at all stays silent in that case.
                if (!assigner->onAssignMember(target, name->text, n))
                    warn(l.lineNo, "member '" + name->text + "' not taken by " + ownerText(l));
            } else if (named || !target) {
                // Without owner= a name may just name the node for lookups; asked for, it must bind.
                warn(l.lineNo, "member '" + name->text + "' has no " + ownerText(l) + " to bind to");
            }
        }
    }

    // Makes one line's node and then, by recursion, its subtree. parent is null for the root
    // alone, whose parentSize is the visible size of the screen area. The depth limit in the
    // parser bounds the recursion.
    Ptr<Node> build(const Line& l, Node* parent, Size parentSize) {
        bool isCustom = false;
        Ptr<Node> n = create(l, isCustom);
        // Has to precede bind, since the root's own line and each descendant without owner= use it
        // as their target.
        if (!parent) root = n.get();
        applyOwn(l, n.get(), isCustom, parentSize);
        applyCommon(l, n.get(), parentSize);
        if (parent) {
            if (const Value* z = l.get("z")) parent->addChild(n.get(), z->i);
            else parent->addChild(n.get());
        } else if (const Value* z = l.get("z")) {
            // The root has no parent here to pass the order to, so it is stored on the node
            // itself.
            n->setLocalZOrder(z->i);
        }
        bind(l, n.get());
        // Measured after all the keys are applied, because the children's percentages refer to the
        // final size. With size=50%,100% in a 480 by 320 area, the children see 240 by 320.
        const Size mine = contentSizeOf(n.get());
        // The returned Ptr may be dropped, as addChild has already put the child into the tree.
        for (const auto& child : l.children) build(*child, n.get(), mine);
        // Added after the recursion, which puts children ahead of their parents, so a parent's
        // onNodeLoaded runs when those below it have been told.
        if (isCustom) custom.push_back(n);
        return n;
    }

};

// One shared reader, created on the first call. The caller must not delete it. Registered classes,
// warnings_ and error_ are therefore common to all who use this instance.
SceneReader* SceneReader::getInstance() {
    static SceneReader instance;
    return &instance;
}

// Registering a name again replaces the earlier factory. An empty Factory makes the class count as
// not registered, here and in create.
void SceneReader::registerClass(const std::string& className, Factory f) { classes_[className] = std::move(f); }

bool SceneReader::isRegistered(const std::string& className) const {
    auto it = classes_.find(className);
    return it != classes_.end() && it->second;
}

Ptr<Node> SceneReader::readNodeGraphFromFile(const std::string& file, Node* owner) {
    // Scene files live in the "ccbi" folder; callers may name them with or without it.
    std::string path = file;
    // A relative name gets the folder exactly once: both "menu.txt" and "ccbi/menu.txt" become
    // "ccbi/menu.txt". A path that starts with '/' is used unchanged.
    if (path.empty() || path[0] != '/') {
        std::string_view rest = path;
        if (rest.substr(0, 5) == "ccbi/") rest.remove_prefix(5);
        path = "ccbi/" + std::string(rest);
    }
    bool ok = false;
    std::string text = FileUtils::getInstance()->getDataFromFile(path, &ok);
    if (!ok) {
        // Clears what an earlier read left behind, so the warnings do not seem to belong to this
        // failed one.
        warnings_.clear();
        error_.fail(file, "scene file not found");
        return nullptr;
    }
    // Passes on the name as the caller wrote it, so messages show that and not the completed path.
    return readNodeGraphFromString(text, file, owner);
}

Ptr<Node> SceneReader::readNodeGraphFromString(const std::string& text, const std::string& nameForErrors,
                                               Node* owner) {
    Doc doc;
    try {
        // A ParseError leaves through the catch below before a sheet is loaded or a node is made.
        doc = Parser(text).parse();
    } catch (const ParseError& e) {
        warnings_.clear();
        error_.fail(e.line > 0 ? nameForErrors + ":" + std::to_string(e.line) : nameForErrors, e.msg);
        return nullptr;
    }
    // Percentages on the root are of the design area.
    const Size design = Director::getInstance()->getVisibleSize();
    Build b(*this, nameForErrors, owner);
    // The sheets must come first, as build looks up frames by name while it makes the nodes.
    b.loadSheets(doc);
    Ptr<Node> root = b.build(*doc.root, nullptr, design);
    // Held by Ptr: a listener may take nodes out of the tree while the others are told.
    for (const Ptr<Node>& n : b.custom)
        if (auto* l = dynamic_cast<NodeLoaderListener*>(n.get())) l->onNodeLoaded(n.get());
    // Set last on purpose: a factory or listener may have read another scene through this same
    // reader and overwritten both members. After this they describe the present read again.
    error_.clear();
    warnings_ = std::move(b.warnings);
    return root;
}

}  // namespace eng
