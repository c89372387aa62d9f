// Built as a file of the world layer: the session is two layers above it, so this must not
// compile (the test that builds it looks for the missing header in the compiler's words).
#include "session/session.h"
