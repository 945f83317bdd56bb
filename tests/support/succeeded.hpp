#pragma once
// A fallible step as an assertion result, for test helpers that set things
// up: their callers end the test with ASSERT_TRUE(helper(...)) when it failed,
// instead of going on without what the helper was to make.

#include <gtest/gtest.h>

#include "error.hpp"

namespace orvanta::test {

// Success, or a failure that carries the step's error.
template <typename T>
testing::AssertionResult succeeded(Result<T> const& result)
{
    if (result) return testing::AssertionSuccess();
    return testing::AssertionFailure() << result.error().debug();
}

}  // namespace orvanta::test
