// The camera's one rule: the view moves over the battlefield in the arrow keys' 4-pixel steps,
// never past the map's right and bottom edges nor its top-left corner. The arrow keys, the
// minimap's jump and Home all move it here.
#pragma once

#include "world/world.h"

namespace skirmish {

inline constexpr int32_t kScrollStep = 4;
inline constexpr int32_t kKeyHome = 36;
inline constexpr int32_t kKeySpace = 32;

// An arrow key (the game's codes 37 to 40): one step that way, while the map goes on.
void scrollView(World& w, int32_t key);
// From rules version 3 the view scrolls for as long as an arrow key is held, not by the desktop's
// key repeat: a press takes one step at once and holds the key, its release lets it go, and
// every tick takes kHeldSteps steps for each key held.
inline constexpr int32_t kHeldSteps = 2;
// The arrow key's bit in View::scrolling, or 0 for any other key.
uint8_t heldBit(int32_t key);
// A press of `key`; false when it is not an arrow key (nothing done).
bool holdScrollKey(World& w, int32_t key);
void releaseScrollKey(World& w, int32_t key);
// From the same version the view scrolls too while the pointer rests within kEdgeZone pixels of
// the window's edge (a pointer outside the window, as when it has left, scrolls nothing).
inline constexpr int32_t kEdgeZone = 4;
uint8_t edgeBits(const World& w, Point pointer);
// The tick's scrolling by the keys held and the pointer at the edge: kHeldSteps steps each way
// that either asks for.
void scrollHeld(World& w, Point pointer);
// The lowest camera values the arrow keys can reach; the highest are 0.
Point lowestCamera(const World& w);
// Centres the view on a map point, held to the arrow keys' limits and on their steps.
void centreView(World& w, int32_t mapX, int32_t mapY);
// Home: the view centred on the player's first main building, finished or not.
void homeKey(World& w);
// Space: the view centred on the latest alert, however long ago it was (until a newer one).
void alertKey(World& w);
// Whether the player has a main building, finished or not (Home has somewhere to go).
bool hasMainBuilding(const World& w);

}  // namespace skirmish
