#pragma once
// A placed building of the zone. Its kinds (factory, research centre, training centre,
// residence, recreation structure) grow from here.
#include <string>

#include "eng/Layer.h"

class Building : public eng::Layer {
public:
    std::string buildingType;
    int UID = 0;
};
