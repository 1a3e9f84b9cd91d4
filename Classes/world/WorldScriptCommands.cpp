/*
 * Turns script steps that name map tiles into the screen points a finger should touch. Each
 * command checks its argument count, parses the texts, then asks screenPointOfTile where each tile
 * is at that moment. The caller's points are filled only after every check has passed, one for a
 * tap and two for a drag.
 */
#include "world/WorldScriptCommands.h"

#include <cmath>

#include "app/MainClass.h"
#include "world/World.h"

using namespace eng;

namespace {

// A whole tile coordinate of the square map.
bool parseCoordinate(const std::string& text, float& out, std::string& error) {
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        // stod stops at the first character it can't use, so comparing used with the length
        // rejects "12abc". It also accepts "nan" and "inf", hence isfinite. "7.0" passes as 7,
        // while "7.5" fails the floor test.
        if (used == text.size() && std::isfinite(v) && v == std::floor(v) && v >= 0 && v < grid::kMapSize) {
            out = static_cast<float>(v);
            return true;
        }
    } catch (...) {
    }
    error = "'" + text + "' is not a tile coordinate (a whole number from 0 to 99)";
    return false;
}

}  // namespace

void WorldScriptCommands::registerAll(const Registrar& add) {
    add("tap-tile", 2, "tap-tile X Y               tap the screen point over map tile (X, Y)", &tapTile);
    add("drag-tile", 5, "drag-tile X1 Y1 X2 Y2 SECONDS  drag one finger from over one tile to over another",
        &dragTile);
}

bool WorldScriptCommands::screenPointOfTile(const Vec2& tile, Vec2& point, std::string& error) {
    World* w = MainClass::hasInstance() ? MainClass::getInstance()->world : nullptr;
    if (!w || !w->getParent()) {
        error = "no map on screen (press Play first)";
        return false;
    }
    // The top corner of the diamond, half a tile down: its centre.
    const Vec2 corner = w->locationFromTilePos(tile);
    // The half tile is taken off in the map's own space, before the conversion, so it scales with
    // the zoom.
    point = w->convertToWorldSpace(Vec2(corner.x, corner.y - w->getTileSize().height / 2));
    return true;
}

bool WorldScriptCommands::tapTile(const std::vector<std::string>& args, std::vector<Vec2>& points, float&,
                                  std::string& error) {
    Vec2 tile, p;
    if (args.size() != 2 || !parseCoordinate(args[0], tile.x, error) || !parseCoordinate(args[1], tile.y, error))
        return false;
    if (!screenPointOfTile(tile, p, error)) return false;
    points = {p};
    return true;
}

bool WorldScriptCommands::dragTile(const std::vector<std::string>& args, std::vector<Vec2>& points, float& seconds,
                                   std::string& error) {
    Vec2 a, b, pa, pb;
    if (args.size() != 5 || !parseCoordinate(args[0], a.x, error) || !parseCoordinate(args[1], a.y, error) ||
        !parseCoordinate(args[2], b.x, error) || !parseCoordinate(args[3], b.y, error))
        return false;
    try {
        size_t used = 0;
        seconds = std::stof(args[4], &used);
        // The throw joins stof's own failures in the one catch below. Zero seconds is accepted. A
        // rejected value may already be in seconds, so it counts only when the function returns
        // true.
        if (used != args[4].size() || !std::isfinite(seconds) || seconds < 0) throw 0;
    } catch (...) {
        error = "'" + args[4] + "' is not a number of seconds";
        return false;
    }
    if (!screenPointOfTile(a, pa, error) || !screenPointOfTile(b, pb, error)) return false;
    points = {pa, pb};
    return true;
}
