#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tc::server {

// The game sends a score as Base64 of "<score>#;#<k>" next to k in clear.
// Accepted only when the Base64 is strict, the score is a plain decimal in
// 0..2147483647 and the k inside is exactly the clear k text.
std::variant<int64_t, std::string> decodeScoreToken(std::string_view token, std::string_view clearK);

// What the game does, for tests and the benchmark.
std::string encodeScoreToken(int64_t score, int64_t k);

}  // namespace tc::server
