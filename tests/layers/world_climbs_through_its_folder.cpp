// Built as a file of the world layer: a path that enters the world's own folder on the include
// path and climbs out of it must find no sim beside it.
#include "world/../sim/tick.h"
