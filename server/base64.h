#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tc::server {

// Standard alphabet with fill characters, as the game encodes its scores.
std::string base64Encode(std::string_view bytes);

// Strict: only the standard alphabet, length a multiple of 4, fill only at the
// end, and unused bits zero, so every accepted text has exactly one meaning.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace tc::server
