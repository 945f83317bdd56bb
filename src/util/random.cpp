/*
 * Draws random bytes from OpenSSL's RAND_bytes and version 4 UUIDs from libuuid.
 */
#include "util/random.hpp"

#include <algorithm>

#include <openssl/rand.h>
#include <uuid/uuid.h>

#include "error.hpp"

namespace orvanta {

std::vector<uint8_t> random_bytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    size_t done = 0;
    while (done < count) {
        // RAND_bytes takes an int count, so requests go in pieces of at most 1 MiB; 2.5 MiB takes
        // three calls.
        int chunk = static_cast<int>(std::min<size_t>(count - done, 1 << 20));
        if (RAND_bytes(bytes.data() + done, chunk) != 1) must_not_happen("secure random source failed");
        done += static_cast<size_t>(chunk);
    }
    return bytes;
}

std::string new_uuid()
{
    uuid_t raw;
    uuid_generate_random(raw);
    // Room for 36 characters plus the terminating NUL that uuid_unparse_lower writes.
    char text[37];
    uuid_unparse_lower(raw, text);
    return std::string(text, 36);
}

}  // namespace orvanta
