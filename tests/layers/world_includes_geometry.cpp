// Built as a file of the world layer, including its own layer and the one below: this compiles,
// so the probe beside it fails for the layer's boundary and for nothing else.
#include "geometry/geometry.h"
#include "world/world.h"
