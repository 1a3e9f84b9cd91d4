#pragma once
// One road piece: knows which of its four neighbours are roads and shows the matching
// picture; in demolish mode a destructible piece goes when it is tapped.
#include <string>

#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"

class Road : public eng::Layer {
public:
    static eng::Ptr<Road> create();
    Road();
    bool init();

    void setAnchorTile(const eng::Vec2& tile);
    const eng::Vec2& getTile() const { return anchorTile; }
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
    // trunc(y + half the picture's height): the depth order on the map.
    int getZOffset() const;
    // Unhooks the neighbours, frees the tile and leaves the roads list and the map.
    void demolishMe();
    void checkTypeAndChangeTexture();
    bool onTouchBegan(eng::Touch* touch) override;

    // The picture for a set of neighbours: "1111.png" for a piece on its own.
    static std::string frameNameFor(bool top, bool right, bool btm, bool left);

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
