/*
 * Checks how store commands decode their `input` argument. It accepts a positional array of
 * exactly 7 elements or a camelCase object. Errors name both the argument and the command, and
 * unknown object fields are ignored.
 */
#include <gtest/gtest.h>

#include "stores/store_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

class StoreArgs : public StoreFixture {};

TEST_F(StoreArgs, ArrayAndObjectForms)
{
    auto seller = add_seller("s1");
    // Six elements where `StoreInput` has seven, so the length is reported, not the element types.
    Json short_array = Json{seller, US, nullptr, "A", "USD", nullptr};
    EXPECT_EQ(err("create_store", {{"input", short_array}}),
              Json("invalid args `input` for command `create_store`: invalid length 6, expected struct StoreInput "
                   "with 7 elements"));
    // The object lacks `sellerId`; only the first missing field is named.
    EXPECT_EQ(err("create_store", {{"input", {{"marketplaceId", US}, {"displayName", "A"}, {"currency", "USD"}}}}),
              Json("invalid args `input` for command `create_store`: missing field `sellerId`"));
    // A non-container `input` reports the JSON type it got and the struct it expected.
    EXPECT_EQ(err("create_store", {{"input", "x"}}),
              Json("invalid args `input` for command `create_store`: invalid type: string \"x\", expected struct "
                   "StoreInput"));
    EXPECT_EQ(err("create_store_group", {{"input", 3}}),
              Json("invalid args `input` for command `create_store_group`: invalid type: integer `3`, expected "
                   "struct StoreGroupInput"));
    // An extra unknown key must not make `create_store` reject the input.
    auto extra = store_input(seller, US, "A");
    extra["unknown"] = true;
    ok("create_store", {{"input", extra}});
}

}  // namespace
}  // namespace orvanta::test
