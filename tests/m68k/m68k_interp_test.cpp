#include <gtest/gtest.h>
TEST(M68kInterp, Placeholder) {}
