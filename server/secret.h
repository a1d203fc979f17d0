#pragma once

#include <string>
#include <string_view>

namespace tc::server {

// Bytes from the kernel's generator as lower-case hex (2 characters a byte).
// Throws when the generator cannot be read: no account may get a weak secret.
std::string randomHex(size_t bytes);

// SHA-256 as lower-case hex. Tokens are 256 random bits, so a plain hash is
// enough to keep a stolen table from opening accounts.
std::string sha256Hex(std::string_view data);

// Compares without leaking where the first difference is.
bool equalConstantTime(std::string_view a, std::string_view b);

}  // namespace tc::server
