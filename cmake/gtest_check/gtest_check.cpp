#include <gtest/gtest.h>

#include <string>

TEST(gtest_check, links) { EXPECT_EQ(std::string("linked"), "linked"); }
