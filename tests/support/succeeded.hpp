#pragma once
// A fallible step in a test helper. A helper that sets things up answers an
// assertion result, and its caller ends the test with ASSERT_TRUE(helper(...))
// when it failed; a helper that answers a value takes it with value_of(...), which
// ends the test by throwing (the test reports the exception) instead of
// reading a value that is not there.

#include <stdexcept>
#include <type_traits>
#include <utility>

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

// The step's value; a failure ends the test with the step's error.
template <typename T>
T value_of(Result<T> result)
{
    if (!result) throw std::runtime_error(result.error().debug());
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace orvanta::test
