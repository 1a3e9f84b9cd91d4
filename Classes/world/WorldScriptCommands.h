#pragma once
// Scripted-run steps that touch the map by tile: `tap-tile X Y` and
// `drag-tile X1 Y1 X2 Y2 SECONDS` give the screen points over those tiles' centres, as the
// map is panned and zoomed when the step starts.
#include <functional>
#include <string>
#include <vector>

#include "eng/Types.h"

class WorldScriptCommands {
public:
    // The shape of a point command: arguments in, screen points (one: a tap, two: a drag)
    // and the drag's seconds out; false with a message when the step cannot run.
    using PointFn = std::function<bool(const std::vector<std::string>& args, std::vector<eng::Vec2>& points,
                                       float& seconds, std::string& error)>;
    using Registrar = std::function<void(const std::string& name, int argc, const std::string& help, PointFn fn)>;

    // Hands both steps to the script runner's registration.
    static void registerAll(const Registrar& add);

    static bool tapTile(const std::vector<std::string>& args, std::vector<eng::Vec2>& points, float& seconds,
                        std::string& error);
    static bool dragTile(const std::vector<std::string>& args, std::vector<eng::Vec2>& points, float& seconds,
                         std::string& error);
    // The screen point (design points) over the centre of a tile of the map on screen.
    static bool screenPointOfTile(const eng::Vec2& tile, eng::Vec2& point, std::string& error);
};
