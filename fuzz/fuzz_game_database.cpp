// The game's start-up load over a damaged or edited save: the input is the working copy
// "GameData.db3" in a fresh writable folder, and the game starts on it as it does on the
// player's machine (SQLHelper::createDB's checks, then every table read of
// GameClass::parseGameData into the game's objects and the map).
#include <cstdint>

#include "GameBoot.h"
#include "persistence/SQLHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GameBoot* boot = new fuzz::GameBoot();
    boot->freshDataFolder();
    fuzz::writeFile(boot->dataDir + SQLHelper::databaseName, data, size);
    boot->loadGame();
    boot->shutDown();
    return 0;
}
