#pragma once
// The one seam for randomness: everything that needs random bytes or a new
// identifier asks here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta {

// `count` bytes from the operating system's secure random source. A broken
// random source aborts the process: nothing here may continue without it.
std::vector<uint8_t> random_bytes(size_t count);

// A random UUID (version 4), hyphenated, lowercase: 36 characters.
std::string new_uuid();

}  // namespace orvanta
