#pragma once
// The game's words in the player's language: gettext catalogs (".mo", compiled from the po/ folder
// at build time) found under the resource path "Locale/<language>.mo", plural forms as each
// language counts, numbers and clocks written as each language writes them, and whether the
// interface reads right to left.
//
//   text->text = tc::tr("Play");
//   text->text = tc::trFormat("Level {0}", tc::formatNumber(12));
//   text->text = tc::trn("{0} life", "{0} lives", n, tc::formatNumber(n));
#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tc {

class Engine;
class Resources;

// A gettext plural expression ("n != 1", "n==0 ? 0 : n==1 ? 1 : ...") and its count of forms.
class PluralRule {
 public:
  // From a catalog header's "Plural-Forms:" value ("nplurals=2; plural=(n != 1);").
  static std::optional<PluralRule> parse(std::string_view pluralForms, std::string* why = nullptr);
  int forms() const { return forms_; }
  // The form for n, always in [0, forms()).
  int index(uint64_t n) const;
  struct Node;  // of the parsed expression

 private:
  std::shared_ptr<const Node> root_;
  int forms_ = 2;
};

// One compiled catalog.
class Catalog {
 public:
  // False (and why) for anything that is not a whole, well-formed .mo file; nothing is kept then.
  bool load(std::string_view bytes, std::string* why = nullptr);
  size_t size() const { return entries_.size(); }
  // The translation, or null when the catalog has none (or an empty one).
  const std::string* find(std::string_view msgid, std::string_view context = {}) const;
  // The plural form for n, or null.
  const std::string* findPlural(std::string_view msgid, uint64_t n, std::string_view context = {}) const;
  const PluralRule& plural() const { return plural_; }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> entries_;  // key: context \x04 msgid
  PluralRule plural_ = *PluralRule::parse("nplurals=2; plural=(n != 1);");
};

// How a language writes numbers.
struct NumberStyle {
  std::string group = ",";    // between thousands
  std::string decimal = ".";  // before the fraction
  int minGrouping = 1;        // digits before the first separator is written: 2 writes 1234 but 12.345
  char32_t zero = U'0';       // the digit zero of the language's digits (U+0660 for Arabic)
};

class Translations {
 public:
  Translations();
  // The languages with a catalog under the roots ("de", "pt_BR", ...), and English.
  static std::vector<std::string> available(const Resources& resources);
  // Switches to `language` ("de", "de_AT", "pt-BR"): its catalog when one is found (the nearest
  // one, "de" for "de_AT"), else English. Returns the language now in use.
  const std::string& use(const Resources& resources, std::string_view language);
  const std::string& language() const { return language_; }
  bool rightToLeft() const { return rightToLeft_; }
  // The interface laid out mirrored (a right-to-left language, unless set otherwise).
  bool layoutRightToLeft() const { return layoutOverride_ ? *layoutOverride_ : rightToLeft(); }
  void setLayoutRightToLeft(std::optional<bool> mirrored) { layoutOverride_ = mirrored; }

  std::string tr(std::string_view msgid) const;
  std::string trc(std::string_view context, std::string_view msgid) const;
  // English plural rule when the catalog has no entry.
  std::string trn(std::string_view singular, std::string_view plural, uint64_t n) const;

  const NumberStyle& numbers() const { return numbers_; }
  std::string number(int64_t value) const;
  // "4:05" or "1:04:05" (hours shown only when there are some), in the language's digits.
  std::string clock(int64_t seconds) const;
  // Replaces ASCII digits by the language's own.
  std::string digits(std::string_view ascii) const;

 private:
  std::string language_ = "en";
  bool rightToLeft_ = false;
  std::unique_ptr<Catalog> catalog_;
  NumberStyle numbers_;
  std::optional<bool> layoutOverride_;
};

// The setting that chooses the language ("" or missing: the system's).
inline constexpr const char* kLanguageSettingKey = "Language";

// The language to use: the setting when it names one, then (when followSystem) the first of
// LANGUAGE's list that has a catalog, then LC_ALL, LC_MESSAGES and LANG as gettext reads them;
// English when none has a catalog. `env` reads a variable (null: unset).
std::string chooseLanguage(std::string_view setting, bool followSystem, const std::vector<std::string>& available,
                           const std::function<const char*(const char*)>& env);
// Chooses from the engine's settings (and the system, when followSystem) and switches to it.
const std::string& applyLanguage(Engine& e, bool followSystem);

// The current engine's translations (English when there is no engine).
const Translations& translations();
std::string tr(std::string_view msgid);
std::string trc(std::string_view context, std::string_view msgid);
std::string formatNumber(int64_t value);

// A translated pattern with its placeholders filled ("{0}", "{1}" in any order). A translation
// whose placeholders are broken falls back to the English pattern rather than failing.
template <class... Args>
std::string formatPattern(std::string_view translated, std::string_view english, Args&&... args) {
  try {
    return fmt::format(fmt::runtime(translated), args...);
  } catch (const fmt::format_error&) {
  }
  try {
    return fmt::format(fmt::runtime(english), args...);
  } catch (const fmt::format_error&) {
    return std::string(english);
  }
}
template <class... Args>
std::string trFormat(std::string_view msgid, Args&&... args) {
  return formatPattern(tr(msgid), msgid, std::forward<Args>(args)...);
}
template <class... Args>
std::string trn(std::string_view singular, std::string_view plural, uint64_t n, Args&&... args) {
  return formatPattern(translations().trn(singular, plural, n), n == 1 ? singular : plural,
                       std::forward<Args>(args)...);
}

}  // namespace tc
