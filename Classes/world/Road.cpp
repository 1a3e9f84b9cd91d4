#include "world/Road.h"

using namespace eng;

Ptr<Road> Road::create() { return make<Road>(); }

Road::Road() {
    setAnchorPoint(Vec2(0.5f, 0));
    auto s = Sprite::createWithSpriteFrameName("1111.png");
    if (!s) s = Sprite::create();
    s->setAnchorPoint(Vec2(0.5f, 0));
    addChild(s);
    sprite = s;
}

void Road::setAnchorTile(Vec2 tile) {
    anchorTile = tile;
    tileId = static_cast<int>(100 * tile.x + tile.y);
}

void Road::setRoadType(bool top, bool right, bool btm, bool left, bool d, bool a) {
    roadAtTop = top;
    roadAtRight = right;
    roadAtBtm = btm;
    roadAtLeft = left;
    destructible = d;
    isARoadFlag = a;
    checkTypeAndChangeTexture();
}

void Road::setRoadAtTop(bool v) { roadAtTop = v; checkTypeAndChangeTexture(); }
void Road::setRoadAtRight(bool v) { roadAtRight = v; checkTypeAndChangeTexture(); }
void Road::setRoadAtBtm(bool v) { roadAtBtm = v; checkTypeAndChangeTexture(); }
void Road::setRoadAtLeft(bool v) { roadAtLeft = v; checkTypeAndChangeTexture(); }

int Road::getZOffset() const {
    float h = sprite ? sprite->getContentSize().height : 0;
    return static_cast<int>(getPositionY() + h / 2);
}

void Road::demolishMe() { removeFromParent(); }

void Road::checkTypeAndChangeTexture() {
    std::string digits;
    for (bool f : {roadAtTop, roadAtRight, roadAtBtm, roadAtLeft}) digits += f ? '1' : '0';
    if (digits != "0000") {
        roadType = digits + ".png";
        if (sprite) sprite->setSpriteFrame(roadType);
    } else {
        roadType = "0000";
        if (sprite) sprite->setSpriteFrame(std::string("1111.png"));
    }
}
