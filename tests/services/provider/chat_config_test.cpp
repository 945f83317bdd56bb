// How a saved model's parameters turn into the settings of a chat call.

#include <gtest/gtest.h>

#include "services/provider/chat_config.hpp"

namespace orvanta::test {
namespace {

// Each value is judged on its own: one bad key does not discard the other.
TEST(ModelParams, OnlyWellFormedValuesApply)
{
    struct Case {
        std::optional<std::string> params;
        std::optional<double> temperature;
        std::optional<uint32_t> max_tokens;
    };
    // temperature takes any JSON number, so integer 1 becomes 1.0, but a string is dropped.
    // max_tokens must be a non-negative integer that fits in 32 bits: 4096.0, -1 and 2^32 are
    // dropped, while 2^32 - 1 is kept.
    for (auto const& c : std::vector<Case>{
             {R"({"temperature": 1, "max_tokens": 4096})", 1.0, 4096},
             {R"({"temperature": 0.25, "other": true})", 0.25, std::nullopt},
             {R"({"temperature": "0.7", "max_tokens": 4096.0})", std::nullopt, std::nullopt},
             {R"({"max_tokens": -1})", std::nullopt, std::nullopt},
             {R"({"max_tokens": 4294967295})", std::nullopt, 4294967295u},
             {R"({"max_tokens": 4294967296})", std::nullopt, std::nullopt},  // never wrapped
             {R"({"max_tokens": null})", std::nullopt, std::nullopt},
             {R"([1, 2])", std::nullopt, std::nullopt},
             {"not json", std::nullopt, std::nullopt},
             {std::nullopt, std::nullopt, std::nullopt},
         }) {
        // Params that are absent, not JSON, or not an object leave both settings empty.
        auto params = provider::parse_model_params(c.params);
        EXPECT_EQ(params.temperature, c.temperature) << c.params.value_or("<none>");
        EXPECT_EQ(params.max_tokens, c.max_tokens) << c.params.value_or("<none>");
    }
}

}  // namespace
}  // namespace orvanta::test
