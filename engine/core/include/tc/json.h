#pragma once
// Bounded JSON reading for everything that comes from outside (level files, saves, settings,
// driver lines, server replies). The library's own parser is iterative, but copying, dumping or
// walking a value is recursive: a value nested deeply enough would overflow the stack there.
// So the text is measured first and anything nested past the limit is refused before a value
// exists.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tc {

// Arrays and objects inside one another, the outermost counting 1. Real files stay under 10.
inline constexpr int kMaxJsonDepth = 256;

// True when no array or object in `text` lies deeper than `maxDepth`. Brackets inside strings
// do not count. The text need not be valid JSON; the parser judges that afterwards.
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses `text`; a discarded value (is_discarded()) when it is not valid JSON or nests deeper
// than `maxDepth`. `why`, when given, says which.
template <class Json = nlohmann::json>
Json parseJson(std::string_view text, std::string* why = nullptr, int maxDepth = kMaxJsonDepth) {
  if (!jsonDepthWithin(text, maxDepth)) {
    if (why) *why = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return Json(nlohmann::json::value_t::discarded);
  }
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() && why) *why = "not valid JSON";
  return doc;
}

// A text or a value, short enough for an error message: at most `maxChars`, "..." marking a cut.
inline std::string textExcerpt(std::string_view text, size_t maxChars = 80) {
  if (text.size() <= maxChars) return std::string(text);
  return std::string(text.substr(0, maxChars)) + "...";
}
template <class Json>
std::string jsonExcerpt(const Json& v, size_t maxChars = 80) {
  return textExcerpt(v.dump(), maxChars);
}

}  // namespace tc
