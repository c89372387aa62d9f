// Skirmish: the game.
#include "platform/sdl_game.h"

int main() {
    return skirmish::runGame();
}
