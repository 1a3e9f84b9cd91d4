#pragma once
// The timed commodity-trading play.
#include "eng/Layer.h"

// The four power-up choices of one play.
struct PowerUps {
    bool extraTime = false;
    bool multiplier15 = false;
    bool multiplier2 = false;
    bool multiplier25 = false;
};

class MiniGame : public eng::Layer {
public:
    static eng::Ptr<MiniGame> create();
    MiniGame();
    void initMiniGame(const PowerUps& p, float startDelay);
    bool paused = false;
    PowerUps powerUps;
};
