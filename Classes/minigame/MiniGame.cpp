#include "minigame/MiniGame.h"

using namespace eng;

Ptr<MiniGame> MiniGame::create() { return make<MiniGame>(); }

MiniGame::MiniGame() { setName("miniGame"); }

void MiniGame::initMiniGame(const PowerUps& p, float) { powerUps = p; }
