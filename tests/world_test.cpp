#include "fixture.h"
TEST(Placeholder, Builds) { EXPECT_TRUE(true); }
