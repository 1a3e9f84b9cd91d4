/*
 * Fills the writable folder with the default XML files and reads one XML file at a time for its
 * callers. The first getInstance() constructs the reader, which runs putFile, so the files are in
 * place before anything is parsed. parseFile then makes one document current, and getChildWithName
 * and root() look only into that one. A failed parse leaves an empty root, on which lookups give
 * empty nodes.
 */
#include "persistence/CoreXMLParser.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/Utility.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"

using eng::log;
using eng::logWarning;

namespace {
CoreXMLParser* s_instance = nullptr;

struct XmlFile {
    const char* name;
    bool keptWhenPresent;  // the player's copy holds progress
};
const XmlFile kFiles[] = {
    {"GameWorld.xml", true},  {"GameWorld_1.xml", true}, {"LevelUpData.xml", false}, {"Player.xml", true},
    {"Products.xml", false},  {"Shop.xml", false},       {"Quest.xml", true},        {"Quest_2.xml", false},
    {"Tutorial.xml", false},  {"GameText.xml", false},   {"ProductInfo.xml", false}, {"Items.xml", false},
    {"Inventory.xml", true},
};
}  // namespace

CoreXMLParser* CoreXMLParser::getInstance() {
    if (!s_instance) s_instance = new CoreXMLParser();
    return s_instance;
}

void CoreXMLParser::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

CoreXMLParser::CoreXMLParser() { putFile(); }

namespace {
// Only a regular file is read: a folder or a pipe in the file's place is not a save.
bool isReadableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// Writes the bytes beside the target and renames them over it, so a kill leaves the old file
// or the new one, never half of one.
bool writeWhole(const std::string& path, const std::string& bytes) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so a full disk may show only here: the stream
        // is tested after the close, and before the rename can replace the good file.
        out.close();
        if (!out) {
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

bool sameBytes(const std::string& path, const std::string& bytes) {
    // A missing target counts as different, which makes putFile write it.
    if (!isReadableFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string there((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && there == bytes;
}
}  // namespace

bool CoreXMLParser::checkIfExists(const std::string& name) const {
    return isReadableFile(eng::FileUtils::getInstance()->getWritablePath() + name);
}

void CoreXMLParser::putFile() {
    auto* files = eng::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    log("writable path: %s", writable.c_str());
    for (const XmlFile& f : kFiles) {
        // A kept file that exists is left alone even when the default has changed; the others are
        // brought back to the default whenever their bytes differ.
        if (f.keptWhenPresent && checkIfExists(f.name)) continue;
        std::string source = files->fullPathForFilename(Utility::xmlPath + f.name);
        pugi::xml_document doc;
        if (source.empty() || !isReadableFile(source) || !doc.load_file(source.c_str())) {
            logWarning("default XML file %s could not be read", f.name);
            continue;
        }
        // Written only when it differs: opening a file to truncate it can wait milliseconds on
        // the disk, and this runs at every start.
        std::ostringstream text;
        // The comparison uses pugixml's own output, not the source's bytes: the target was written
        // from the same output, so an unchanged default matches at the next start whatever its
        // original layout.
        doc.save(text, "\t");
        const std::string target = writable + f.name;
        if (sameBytes(target, text.str())) continue;
        if (!writeWhole(target, text.str())) logWarning("could not write %s%s", writable.c_str(), f.name);
    }
}

bool CoreXMLParser::parseFile(const std::string& name) {
    fileName_ = name;
    // Replacing the document frees the old one, and pugixml nodes are only handles into it: nodes
    // taken from an earlier file must not be used after this call.
    document_ = std::make_unique<pugi::xml_document>();
    root_ = pugi::xml_node();
    std::string path = eng::FileUtils::getInstance()->getWritablePath() + name;
    if (!checkIfExists(name)) path = eng::FileUtils::getInstance()->fullPathForFilename(Utility::xmlPath + name);
    if (!path.empty() && !isReadableFile(path)) path.clear();
    // A default-made result counts as a failure, so an empty path takes the same branch below as a
    // file that does not parse.
    pugi::xml_parse_result result = path.empty() ? pugi::xml_parse_result() : document_->load_file(path.c_str());
    if (!result) {
        logWarning("could not read %s: %s", name.c_str(), path.empty() ? "no such file" : result.description());
        return false;
    }
    // The first element of the document, past any declaration or comment before it.
    root_ = document_->document_element();
    return true;
}

pugi::xml_node CoreXMLParser::getChildWithName(const std::string& name) const { return root_.child(name.c_str()); }
