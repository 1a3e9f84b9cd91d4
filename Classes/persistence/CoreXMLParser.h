#pragma once
// Reads the XML files of an old save and keeps the default XML files in the writable folder.
#include <memory>
#include <string>

#include <pugixml.hpp>

class CoreXMLParser {
public:
    static CoreXMLParser* getInstance();
    // Drops the reader; the next getInstance() copies the files again, as a new start does.
    static void destroyInstance();

    // Puts the default XML files into the writable folder, keeping the player's own where kept.
    // A file already holding the same bytes is not written again.
    void putFile();
    // Reads the writable folder's file into a new document; its root becomes current. When the
    // writable folder has no such file (it could not be written) the shipped default is read.
    bool parseFile(const std::string& name);
    bool checkIfExists(const std::string& name) const;
    // First child of the current root with that name (empty when none).
    pugi::xml_node getChildWithName(const std::string& name) const;

    const std::string& fileName() const { return fileName_; }
    pugi::xml_node root() const { return root_; }

private:
    CoreXMLParser();
    std::string fileName_;
    std::unique_ptr<pugi::xml_document> document_;
    pugi::xml_node root_;
};
