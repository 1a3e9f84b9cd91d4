#pragma once
// Who takes a touch first. The dispatcher offers a touch to targeted handlers in rising order
// of these numbers, then to the map (a standard handler, always last). A modal popup always
// takes a touch first, then the HUD, then the buttons standing on the map, then the map.
// Every handler takes its number from here.
namespace touchpriority {

// Strips and blockers inside a popup see its touches before the popup's own handling.
constexpr int kInsidePopup = 0;
// Popups, the tutorial overlay; they swallow what they take.
constexpr int kModalPopup = 1;
// The clouds watch touches without taking them.
constexpr int kAmbient = kModalPopup;
// The minigame's board: after any popup (a piece under an open popup is not traded), before the HUD.
constexpr int kMiniGameBoard = 2;
// The HUD's buttons: after any popup, before anything on the map.
constexpr int kHud = 3;
// Buttons standing on the map: a construction's speed-up, a broken building's repair icon.
constexpr int kMapButton = 4;
// Road pieces, which take a touch only to be demolished.
constexpr int kMapPiece = 5;
// The map itself: a standard handler, offered what no targeted handler swallowed.
constexpr int kMap = 0;

static_assert(kInsidePopup < kModalPopup && kModalPopup < kMiniGameBoard && kMiniGameBoard < kHud && kModalPopup < kHud && kHud < kMapButton && kMapButton < kMapPiece,
              "a popup first, then the HUD, then the map's buttons, then its pieces");

}  // namespace touchpriority
