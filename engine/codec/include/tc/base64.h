#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' fill), shared by the game's leaderboard client and the
// server, which must agree on every byte. Depends on nothing but the standard library.

#include <optional>
#include <string>
#include <string_view>

namespace tc {

std::string base64Encode(std::string_view bytes);

// Strict: only the standard alphabet, length a multiple of 4, fill only at the
// end, and unused bits zero, so every accepted text has exactly one meaning.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace tc
