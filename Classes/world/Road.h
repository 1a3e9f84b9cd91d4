#pragma once
// One road piece: knows which neighbours are roads and shows the matching picture.
#include <string>

#include "eng/Layer.h"
#include "eng/Sprite.h"

class Road : public eng::Layer {
public:
    static eng::Ptr<Road> create();
    Road();

    void setAnchorTile(eng::Vec2 tile);
    eng::Vec2 getTile() const { return anchorTile; }
    void setRoadType(bool top, bool right, bool btm, bool left, bool destructible, bool isARoad);
    void setRoadAtTop(bool v);
    void setRoadAtRight(bool v);
    void setRoadAtBtm(bool v);
    void setRoadAtLeft(bool v);
    bool isRoadAtTop() const { return roadAtTop; }
    bool isRoadAtRight() const { return roadAtRight; }
    bool isRoadAtBtm() const { return roadAtBtm; }
    bool isRoadAtLeft() const { return roadAtLeft; }
    bool isDestructible() const { return destructible; }
    bool isARoad() const { return isARoadFlag; }
    const std::string& getRoadType() const { return roadType; }
    int getZOffset() const;
    void demolishMe();
    void checkTypeAndChangeTexture();

    eng::Vec2 anchorTile;
    int tileId = 0;  // id of anchorTile on the 100 x 100 map
    bool roadAtTop = false, roadAtRight = false, roadAtBtm = false, roadAtLeft = false;
    bool destructible = true;
    bool isARoadFlag = false;
    int roadNumber = 0;
    std::string roadType = "0000";
    int connectionValue = 0;
    bool visited = false;
    eng::Sprite* sprite = nullptr;
};
