// Built beside the world's own files: a quoted include is looked for beside the file first, and
// climbing out of the world's folder must find no sim there either.
#include "../sim/tick.h"
