/*
 * Checks the text fields of a decoded form and converts them to typed values. FieldReader's
 * readers fetch a value through require, test it against its bounds or a free function such as
 * isDisplayName, and on failure record a message through fail and return a default. Only the first
 * message is kept, so the order in which a caller reads the fields decides which problem is
 * reported. Text is returned unchanged or refused, never trimmed or shortened.
 */
#include "server/fields.h"

namespace tc::server {

// The lead byte gives the length and the top bits, and each continuation byte adds six more. The
// finished code point is then checked for what the bit patterns alone cannot show. Empty text is
// valid.
bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Refuses a sequence cut off by the end of the text before the loop below would read past it.
    if (i + len > text.size()) return false;
    for (size_t j = 1; j < len; ++j) {
      unsigned char cc = static_cast<unsigned char>(text[i + j]);
      if ((cc & 0xC0) != 0x80) return false;
      // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Indexed by length, so entries 0 and 1 are padding. A value below the minimum is an overlong
    // form: C0 AF decodes to 0x2F, under the 0x80 that two bytes must reach, and would be a second
    // spelling of '/'.
    static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

namespace {

// Next code point of valid UTF-8 (the caller checked validity).
char32_t nextCodePoint(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // Plain comparisons are enough because valid text never has a continuation byte, 0x80 to 0xBF,
  // in the lead position.
  int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// Takes code points rather than bytes because the controls 0x80 to 0x9F are two bytes long in
// UTF-8.
bool isInvisible(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF || cp == 0xAD;
}

// Tab and newline are left out because isInvisible already refuses them anywhere in a name.
bool isBlank(char32_t cp) { return cp == ' ' || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A); }

}  // namespace

const char* const kNameRuleMessage =
    "must be 1 to 20 characters without control characters, ';' or blanks at either end";

bool isDisplayName(std::string_view name) {
  // The validity check must come before nextCodePoint, which reads continuation bytes without a
  // bounds test. Twenty characters of four bytes make 80, so the byte cap never refuses a name the
  // character limit would allow.
  if (name.empty() || name.size() > FieldLimits::kNameMax || !isValidUtf8(name)) return false;
  size_t chars = 0;
  char32_t first = 0, last = 0;
  for (size_t i = 0; i < name.size();) {
    char32_t cp = nextCodePoint(name, i);
    if (isInvisible(cp) || cp == ';') return false;
    if (chars++ == 0) first = cp;
    last = cp;
  }
  // Code points are counted, so a letter with a separate combining accent uses two of the twenty.
  return chars <= kNameChars && !isBlank(first) && !isBlank(last);
}

bool isPlayerId(std::string_view text) {
  if (text.empty() || text.size() > FieldLimits::kIdMax) return false;
  for (char c : text) {
    bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<int64_t> parseDecimal(std::string_view text) {
  // INT64_MAX has 19 digits; leading zeros count towards that length as well.
  if (text.empty() || text.size() > 19) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined. After 922337203685477580 a 7
    // still passes and gives INT64_MAX, while an 8 lowers the bound to 922337203685477579 and is
    // refused.
    if (value > (INT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

namespace {

bool hasControl(std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

std::string quoted(std::string_view field) {
  std::string out;
  out.reserve(field.size() + 2);
  out.append("\"").append(field).append("\"");
  return out;
}

}  // namespace

// ok() tests error_ for emptiness, so a message passed here must not be empty.
void FieldReader::fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

// On null the message is already recorded, so a reader only has to return its default.
const std::string* FieldReader::require(std::string_view field) {
  const std::string* value = form_.find(field);
  if (value == nullptr) fail("missing field " + quoted(field));
  return value;
}

void FieldReader::expectTable(std::string_view expected) {
  const std::string* value = require("table");
  if (value != nullptr && *value != expected) fail("field \"table\" must be " + quoted(expected));
}

std::string FieldReader::playerId(std::string_view field) {
  const std::string* value = require(field);
  if (value == nullptr) return {};
  if (!isPlayerId(*value)) {
    fail("field " + quoted(field) + " must be 1 to 64 letters, digits, '.', '_' or '-'");
    return {};
  }
  return *value;
}

std::string FieldReader::name(std::string_view field) {
  const std::string* value = require(field);
  if (value == nullptr) return {};
  if (!isDisplayName(*value)) {
    fail("field " + quoted(field) + " " + kNameRuleMessage);
    return {};
  }
  return *value;
}

std::string FieldReader::avatar(std::string_view field) {
  const std::string* value = require(field);
  if (value == nullptr) return {};
  bool ok = value->size() <= FieldLimits::kAvatarMax;
  if (ok && !value->empty()) {
    ok = value->rfind("http://", 0) == 0 || value->rfind("https://", 0) == 0;
    // Only 0x21 to 0x7E can pass, so blanks and non-ASCII characters must arrive percent-encoded.
    for (char c : *value) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u <= 0x20 || u >= 0x7F || c == ';' || c == '"' || c == '\\') ok = false;
    }
  }
  if (!ok) {
    fail("field " + quoted(field) + " must be empty or an http(s) address of at most 1024 characters");
    return {};
  }
  return *value;
}

std::string FieldReader::email(std::string_view field) {
  const std::string* value = require(field);
  if (value == nullptr) return {};
  // The form of the address is not examined: an empty value or one without '@' passes.
  if (value->size() > FieldLimits::kEmailMax || !isValidUtf8(*value) || hasControl(*value)) {
    fail("field " + quoted(field) + " must be UTF-8 text of at most 254 bytes");
    return {};
  }
  return *value;
}

std::string FieldReader::deviceId(std::string_view field) {
  const std::string* value = require(field);
  if (value == nullptr) return {};
  bool ok = !value->empty() && value->size() <= FieldLimits::kDeviceMax;
  for (char c : *value) {
    // Unlike in avatar, a space is accepted here.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) ok = false;
  }
  if (!ok) {
    fail("field " + quoted(field) + " must be 1 to 128 printable ASCII characters");
    return {};
  }
  return *value;
}

int64_t FieldReader::integer(std::string_view field, int64_t min, int64_t max) {
  const std::string* value = require(field);
  // Failures return min, so with min <= max the caller holds a value in range even before it
  // checks ok().
  if (value == nullptr) return min;
  auto parsed = parseDecimal(*value);
  if (!parsed || *parsed < min || *parsed > max) {
    fail("field " + quoted(field) + " must be a whole number from " + std::to_string(min) + " to " +
         std::to_string(max));
    return min;
  }
  return *parsed;
}

std::string FieldReader::text(std::string_view field, size_t maxBytes) {
  const std::string* value = require(field);
  if (value == nullptr) return {};
  // Only the length is checked; encoding and content are left to the caller.
  if (value->size() > maxBytes) {
    fail("field " + quoted(field) + " is longer than " + std::to_string(maxBytes) + " bytes");
    return {};
  }
  return *value;
}

}  // namespace tc::server
