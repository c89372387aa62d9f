// Built beside the simulation's own files: the interface is no layer below the simulation, and
// a path that climbs out of the simulation's folder must not reach it.
#include "../ui/panel.h"
