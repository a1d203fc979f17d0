#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/form.h"

namespace tc::server {

// Bounds of the fields the game sends; a field outside them is refused whole.
struct FieldLimits {
  static constexpr size_t kIdMax = 64;
  static constexpr size_t kNameMax = 128;  // bytes of UTF-8
  static constexpr size_t kAvatarMax = 1024;
  static constexpr size_t kEmailMax = 254;
  static constexpr size_t kDeviceMax = 128;
  static constexpr size_t kScoreTokenMax = 128;
  static constexpr int64_t kScoreMax = 2147483647;  // the game keeps scores in an int
  static constexpr int64_t kLevelMax = 10000;
  static constexpr int64_t kListLimitMax = 100;
};

bool isValidUtf8(std::string_view text);
// The one rule for a name shown to other players, whichever endpoint brings it: 1 to
// kNameChars characters of valid UTF-8, no control or invisible formatting character (zero
// widths, direction marks and overrides, line and paragraph separators, the byte order mark, the
// soft hyphen), no ';' (it would split the list lines) and no blank at either end.
constexpr size_t kNameChars = 20;
bool isDisplayName(std::string_view name);
extern const char* const kNameRuleMessage;
bool isPlayerId(std::string_view text);
// Strict decimal: digits only, no sign or blanks, fits in int64.
std::optional<int64_t> parseDecimal(std::string_view text);

// Reads typed fields from a form. The first problem is kept as a message for
// the reply; later reads still return harmless defaults so callers can read
// everything and check ok() once.
class FieldReader {
 public:
  explicit FieldReader(const Form& form) : form_(form) {}

  void expectTable(std::string_view expected);
  std::string playerId(std::string_view field);
  std::string name(std::string_view field);
  std::string avatar(std::string_view field);
  std::string email(std::string_view field);
  std::string deviceId(std::string_view field);
  int64_t integer(std::string_view field, int64_t min, int64_t max);
  std::string text(std::string_view field, size_t maxBytes);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void fail(std::string message);

 private:
  const std::string* require(std::string_view field);

  const Form& form_;
  std::string error_;
};

}  // namespace tc::server
