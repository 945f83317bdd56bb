/*
 * Checks that new_uuid gives 64 distinct lowercase version 4 UUIDs with the RFC 4122 variant, and
 * that random_bytes returns the count asked for, with differing results.
 */
#include "util/random.hpp"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(RandomTest, UuidsAreVersion4AndDistinct)
{
    std::regex const shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto id = new_uuid();
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(random_bytes(33).size(), 33u);
    EXPECT_NE(random_bytes(16), random_bytes(16));
}

}  // namespace
}  // namespace orvanta
