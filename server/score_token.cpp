/*
 * Converts between a score and the Base64 text that carries it together with k. Decoding returns
 * either the score or a message naming the first check that failed, so callers must test which
 * alternative they hold.
 */
#include "server/score_token.h"

#include "server/fields.h"
#include "tc/base64.h"

namespace tc::server {

std::variant<int64_t, std::string> decodeScoreToken(std::string_view token, std::string_view clearK) {
  auto k = parseDecimal(clearK);
  if (!k || *k <= 0) return std::string("field \"k\" must be a positive whole number");
  if (token.size() > FieldLimits::kScoreTokenMax) return std::string("field \"score\" is too long");
  auto plain = base64Decode(token);
  if (!plain) return std::string("field \"score\" is not valid Base64");
  constexpr std::string_view kSeparator = "#;#";
  // Splits at the first separator: "1500#;#7" gives the score text "1500" and the inner k "7".
  size_t sep = plain->find(kSeparator);
  if (sep == std::string::npos) return std::string("field \"score\" does not carry a score and k");
  std::string_view scoreText = std::string_view(*plain).substr(0, sep);
  std::string_view innerK = std::string_view(*plain).substr(sep + kSeparator.size());
  // Compared as text, not as numbers: an inner "07" does not match a clear "7".
  if (innerK != clearK) return std::string("field \"score\" does not match field \"k\"");
  // Tested before parsing, so a minus sign gets its own message.
  if (!scoreText.empty() && scoreText[0] == '-') return std::string("score must not be negative");
  auto score = parseDecimal(scoreText);
  if (!score) return std::string("score must be a whole number");
  if (*score > FieldLimits::kScoreMax) return std::string("score is larger than 2147483647");
  return *score;
}

std::string encodeScoreToken(int64_t score, int64_t k) {
  return base64Encode(std::to_string(score) + "#;#" + std::to_string(k));
}

}  // namespace tc::server
