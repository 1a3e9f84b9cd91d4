#pragma once
// One road piece on the map.
#include <string>

#include "eng/Sprite.h"

class Road : public eng::Sprite {
public:
    int tileId = 0;
    std::string roadType = "0000";
};
