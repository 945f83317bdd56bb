#pragma once
// The update feed: one static JSON manifest
//   {"version": "0.2.0", "notes": "...", "pub_date": "2026-01-31T08:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 of the .minisig file>"}}}
// The program file at "url" is signed with the publisher's minisign key.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace orvanta::shell {

// The platform key this build looks up in the manifest.
inline constexpr std::string_view UPDATE_TARGET = "linux-x86_64";

// A semantic version: major.minor.patch with an optional pre-release part
// ("1.2.0-beta.1"); build metadata after "+" is ignored. A leading "v" is allowed.
struct Version {
    uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;  // empty for a release
    std::strong_ordering operator<=>(Version const& other) const;
    bool operator==(Version const& other) const { return std::is_eq(*this <=> other); }
};

std::optional<Version> parse_version(std::string_view text);

struct Update {
    std::string current_version;
    std::string version;
    std::string body;                 // release notes, may be empty
    std::optional<std::string> date;  // the feed's publication date
    std::string url;                  // https address of the signed program file
    std::string signature;            // base64 of the minisign signature file
};

// The update the manifest offers to `current_version` on `target`, or nothing
// when the feed's version is not newer. Errors name what is wrong with the feed.
Result<std::optional<Update>> select_update(std::string_view manifest_text, std::string_view current_version,
                                            std::string_view target = UPDATE_TARGET);

}  // namespace orvanta::shell
