#pragma once
// SHA-256 of a byte string: names a level file by its contents, so a record says which file it
// was played on and a server can tell its own copy from any other.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace proof {

using Digest = std::array<uint8_t, 32>;

Digest sha256(std::string_view bytes);
std::string hex(const Digest& d);

}  // namespace proof
