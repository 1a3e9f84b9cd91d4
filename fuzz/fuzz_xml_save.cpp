// The XML saves of older versions, read on the first start with a database: the input is
// written as the player's "Player.xml", "GameWorld.xml", "GameWorld_1.xml" and "Quest.xml"
// in a fresh writable folder (each reader takes from the document what it knows), and the
// game starts. CoreXMLParser reads them and DataTransfer walks them into the shipped
// database's copy, which the load then reads back into the game.
#include <cstdint>

#include "GameBoot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GameBoot* boot = new fuzz::GameBoot();
    boot->freshDataFolder();
    for (const char* name : {"Player.xml", "GameWorld.xml", "GameWorld_1.xml", "Quest.xml"})
        fuzz::writeFile(boot->dataDir + name, data, size);
    boot->loadGame();
    boot->shutDown();
    return 0;
}
