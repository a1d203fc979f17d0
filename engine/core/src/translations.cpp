/*
 * Turns message ids into the chosen language and writes numbers and clock times in its style.
 * chooseLanguage picks a tag from the setting and the environment, Translations::use loads the
 * matching gettext catalog, and the tr family looks texts up there, falling back to the id itself.
 * A catalog's Plural-Forms header is parsed once into a tree of nodes, which is evaluated for a
 * count to choose among a message's forms. Number style and text direction follow the language
 * really loaded, so use must run before they mean anything but English.
 */
#include "tc/translations.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tc/engine.h"
#include "tc/files.h"
#include "tc/log.h"

namespace tc {

// --- plural expressions: C's operators on one unsigned variable n

struct PluralRule::Node {
  enum class Op { Number, N, Not, Mul, Div, Mod, Add, Sub, Lt, Gt, Le, Ge, Eq, Ne, And, Or, If };
  Op op = Op::Number;
  // Read only when op is Number.
  uint64_t value = 0;
  // Not uses a alone, the two-sided operators a and b, and If all three: condition, value if true,
  // value if false. make fills them in that order, and eval relies on them being non-null.
  std::shared_ptr<const Node> a, b, c;

  // Works in unsigned 64-bit arithmetic, so 0 - 1 wraps to the largest value; comparisons and
  // logic give 0 or 1. For "n%10==1 ? 0 : 1" and n = 21, Mod gives 1, Eq gives 1 and If returns 0.
  uint64_t eval(uint64_t n) const {
    switch (op) {
      case Op::Number:
        return value;
      case Op::N:
        return n;
      case Op::Not:
        return !a->eval(n);
      case Op::Mul:
        return a->eval(n) * b->eval(n);
      case Op::Div: {
        const uint64_t d = b->eval(n);
        // The expression comes from a file, so a zero divisor must not trap; the result is 0
        // instead, here and in Mod.
        return d ? a->eval(n) / d : 0;
      }
      case Op::Mod: {
        const uint64_t d = b->eval(n);
        return d ? a->eval(n) % d : 0;
      }
      case Op::Add:
        return a->eval(n) + b->eval(n);
      case Op::Sub:
        return a->eval(n) - b->eval(n);
      case Op::Lt:
        return a->eval(n) < b->eval(n);
      case Op::Gt:
        return a->eval(n) > b->eval(n);
      case Op::Le:
        return a->eval(n) <= b->eval(n);
      case Op::Ge:
        return a->eval(n) >= b->eval(n);
      case Op::Eq:
        return a->eval(n) == b->eval(n);
      case Op::Ne:
        return a->eval(n) != b->eval(n);
      case Op::And:
        return a->eval(n) && b->eval(n);
      case Op::Or:
        return a->eval(n) || b->eval(n);
      case Op::If:
        return a->eval(n) ? b->eval(n) : c->eval(n);
    }
    return 0;
  }
};

namespace {

using NodePtr = std::shared_ptr<const PluralRule::Node>;

// Recursive descent, lowest precedence first; depth is bounded so a hostile header cannot run the
// stack out.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}
  // The expression ends at the end of the text or at ';'. Anything else left over, such as the
  // second n in "n n", makes the whole parse fail. A Parser serves for one call, since its
  // position and depth are not reset.
  NodePtr parse() {
    NodePtr e = ternary();
    skip();
    if (e && i_ != s_.size() && s_[i_] != ';') return nullptr;
    return e;
  }

 private:
  using Op = PluralRule::Node::Op;
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Skips white space even when the token does not match, but moves past the token only on a
  // match, so callers can try one token after another.
  bool eat(std::string_view t) {
    skip();
    if (s_.substr(i_, t.size()) != t) return false;
    // "<" must not take the start of "<=", nor "=" of "==".
    if (t.size() == 1 && i_ + 1 < s_.size() && s_[i_ + 1] == '=' && (t == "<" || t == ">" || t == "!")) return false;
    i_ += t.size();
    return true;
  }
  static NodePtr make(Op op, NodePtr a = nullptr, NodePtr b = nullptr, NodePtr c = nullptr, uint64_t v = 0) {
    auto n = std::make_shared<PluralRule::Node>();
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    n->c = std::move(c);
    n->value = v;
    return n;
  }
  // Both branches call ternary again, so "a ? 0 : b ? 1 : 2" groups as "a ? 0 : (b ? 1 : 2)". A
  // null result means failure and travels up through every level to parse; that is why the early
  // returns need not lower depth_.
  NodePtr ternary() {
    if (++depth_ > 64) return nullptr;
    NodePtr cond = logicalOr();
    if (cond && eat("?")) {
      NodePtr yes = ternary();
      if (!yes || !eat(":")) return nullptr;
      NodePtr no = ternary();
      cond = no ? make(Op::If, cond, yes, no) : nullptr;
    }
    --depth_;
    return cond;
  }
  // Parses one level of left-associative operators: next reads the operands, which bind tighter.
  // Each match wraps what was read so far as the left side, so "n-1-1" becomes (n-1)-1. An
  // operator without a right operand gives null.
  template <class Next>
  NodePtr binary(Next next, std::initializer_list<std::pair<std::string_view, Op>> ops) {
    NodePtr left = (this->*next)();
    while (left) {
      bool matched = false;
      for (const auto& [t, op] : ops)
        if (eat(t)) {
          NodePtr right = (this->*next)();
          left = right ? make(op, left, right) : nullptr;
          matched = true;
          break;
        }
      if (!matched) break;
    }
    return left;
  }
  NodePtr logicalOr() { return binary(&Parser::logicalAnd, {{"||", Op::Or}}); }
  NodePtr logicalAnd() { return binary(&Parser::equality, {{"&&", Op::And}}); }
  NodePtr equality() { return binary(&Parser::relation, {{"==", Op::Eq}, {"!=", Op::Ne}}); }
  NodePtr relation() {
    return binary(&Parser::additive, {{"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt}, {">", Op::Gt}});
  }
  NodePtr additive() { return binary(&Parser::multiplicative, {{"+", Op::Add}, {"-", Op::Sub}}); }
  NodePtr multiplicative() { return binary(&Parser::unary, {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}}); }
  NodePtr unary() {
    // Shares its counter with ternary, because "!!!n" recurses here without passing through there.
    // Each bracket costs two, one for each method.
    if (++depth_ > 64) return nullptr;
    NodePtr out;
    if (eat("!")) {
      NodePtr a = unary();
      out = a ? make(Op::Not, a) : nullptr;
    } else {
      out = primary();
    }
    --depth_;
    return out;
  }
  NodePtr primary() {
    skip();
    if (eat("(")) {
      NodePtr e = ternary();
      return e && eat(")") ? e : nullptr;
    }
    if (i_ < s_.size() && s_[i_] == 'n') {
      ++i_;
      return make(Op::N);
    }
    if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      uint64_t v = 0;
      // Stopping at 2^60 keeps the next step, at most ten times that, within 64 bits. Digits left
      // over from a longer number then make the parse fail.
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && v < (1ULL << 60))
        v = v * 10 + static_cast<uint64_t>(s_[i_++] - '0');
      return make(Op::Number, nullptr, nullptr, nullptr, v);
    }
    return nullptr;
  }
  std::string_view s_;
  size_t i_ = 0;
  int depth_ = 0;
};

// The caller must have checked that four bytes lie at `at`. memcpy is used because the offset need
// not be aligned for a uint32_t.
uint32_t read32(std::string_view b, size_t at, bool swap) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return swap ? __builtin_bswap32(v) : v;
}

// tolower is defined only for EOF and unsigned char values, hence the cast for bytes above 127.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "pt-BR.UTF-8@euro" -> "pt_BR".
std::string normalise(std::string_view tag) {
  std::string t(tag.substr(0, tag.find_first_of(".@")));
  std::replace(t.begin(), t.end(), '-', '_');
  return t;
}

// Expects a normalised tag and looks only at the part before '_', so "pt_BR" is styled as "pt".
// Languages not named here keep NumberStyle's defaults.
NumberStyle styleOf(const std::string& language) {
  const std::string base = language.substr(0, language.find('_'));
  NumberStyle s;
  if (base == "de" || base == "pt" || base == "es" || base == "it" || base == "nl") {
    s.group = ".";
    s.decimal = ",";
    // number() groups from 3 + minGrouping digits on: 1234 stays whole, 12345 becomes 12.345.
    if (base == "es") s.minGrouping = 2;
  } else if (base == "fr") {
    s.group = "\u202F";  // a narrow no-break space
    s.decimal = ",";
  } else if (base == "ar") {
    s.group = "\u066C";
    s.decimal = "\u066B";
    s.zero = U'\u0660';
  }
  return s;
}

// Writes at most three bytes, so c must be below 0x10000. U+0661, the Arabic one, takes the middle
// branch and becomes D9 A1.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::optional<PluralRule> PluralRule::parse(std::string_view header, std::string* why) {
  auto fail = [&](const char* w) -> std::optional<PluralRule> {
    if (why) *why = w;
    return std::nullopt;
  };
  const size_t np = header.find("nplurals");
  // This can not match inside "nplurals=", where an 's' stands before the '='.
  const size_t pl = header.find("plural=");
  if (np == std::string_view::npos || pl == std::string_view::npos) return fail("no nplurals or plural");
  size_t i = header.find('=', np);
  int forms = 0;
  // Starts at the '=' and reads digits and spaces after it. The limit of 100 keeps a long run of
  // digits from overflowing, and such a count is still refused below. With no '=' or no digit,
  // forms stays 0 and is refused too.
  while (i != std::string_view::npos && ++i < header.size() &&
         (header[i] == ' ' || std::isdigit(static_cast<unsigned char>(header[i]))))
    if (header[i] != ' ' && forms < 100) forms = forms * 10 + (header[i] - '0');
  if (forms < 1 || forms > 6) return fail("nplurals must be 1 to 6");
  NodePtr root = Parser(header.substr(pl + 7)).parse();
  if (!root) return fail("the plural expression does not parse");
  PluralRule r;
  r.root_ = root;
  r.forms_ = forms;
  return r;
}

int PluralRule::index(uint64_t n) const {
  // Without a parsed rule, 1 takes form 0 and other counts form 1. A result beyond the declared
  // forms falls back to form 0, so the index can not pass the count the header gave.
  const uint64_t i = root_ ? root_->eval(n) : (n != 1);
  return i < static_cast<uint64_t>(forms_) ? static_cast<int>(i) : 0;
}

// --- catalogs

bool Catalog::load(std::string_view b, std::string* why) {
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  if (b.size() < 28) return fail("too short for a catalog");
  uint32_t magic = 0;
  std::memcpy(&magic, b.data(), 4);
  // A catalog written on a machine of the other byte order shows its magic number reversed; each
  // later field is then swapped as it is read.
  const bool swap = magic == 0xde120495u;
  if (magic != 0x950412deu && !swap) return fail("not a gettext catalog");
  const uint32_t count = read32(b, 8, swap), originals = read32(b, 12, swap), translated = read32(b, 16, swap);
  // at is compared first so that the subtraction can not wrap, and count is widened so that times
  // 8 can not overflow 32 bits.
  auto tableFits = [&](uint32_t at) { return at <= b.size() && uint64_t(count) * 8 <= b.size() - at; };
  // The upper 16 bits of the second field are the major revision, of which 0 and 1 are accepted.
  if ((read32(b, 4, swap) >> 16) > 1 || !tableFits(originals) || !tableFits(translated))
    return fail("its tables lie outside the file");
  // Filled apart from the members, so a catalog that fails halfway leaves entries_ and plural_ as
  // they were.
  std::map<std::string, std::vector<std::string>, std::less<>> entries;
  std::optional<PluralRule> rule;
  for (uint32_t k = 0; k < count; ++k) {
    // Each table holds 8 bytes a string: its length, without the closing NUL, then its offset from
    // the start of the file.
    const uint32_t olen = read32(b, originals + 8 * k, swap), ooff = read32(b, originals + 8 * k + 4, swap);
    const uint32_t tlen = read32(b, translated + 8 * k, swap), toff = read32(b, translated + 8 * k + 4, swap);
    // Each string ends in a NUL inside the file, as msgfmt writes it.
    if (ooff >= b.size() || olen >= b.size() - ooff || toff >= b.size() || tlen >= b.size() - toff ||
        b[ooff + olen] != '\0' || b[toff + tlen] != '\0')
      return fail("string " + std::to_string(k) + " lies outside the file");
    std::string original(b.substr(ooff, olen));
    const std::string_view text = b.substr(toff, tlen);
    // A plural entry is "singular\0plural"; it is found by its singular.
    original = original.substr(0, original.find('\0'));
    std::vector<std::string> forms;
    // Splits at NULs: "day\0days" gives "day" and "days". The <= makes an empty text yield one
    // empty form, which the lookups take as untranslated.
    for (size_t at = 0; at <= text.size();) {
      const size_t end = std::min(text.find('\0', at), text.size());
      forms.emplace_back(text.substr(at, end - at));
      at = end + 1;
    }
    // The entry with an empty id is the catalog's header. It is left out of the map, so asking for
    // "" does not return it as a translation.
    if (original.empty()) {
      const size_t p = text.find("Plural-Forms:");
      if (p != std::string_view::npos) {
        std::string w;
        rule = PluralRule::parse(text.substr(p, text.find('\n', p) - p), &w);
        if (!rule) return fail("its plural forms are broken: " + w);
      }
      continue;
    }
    // When an id occurs twice, the later entry wins.
    entries[std::move(original)] = std::move(forms);
  }
  entries_ = std::move(entries);
  if (rule) plural_ = *rule;
  return true;
}

// gettext stores a message with a context under context, byte 4, id, so the same key is built
// here. Missing and empty translations both give null. The pointer leads into entries_ and is good
// only until the catalog is loaded again or destroyed.
const std::string* Catalog::find(std::string_view msgid, std::string_view context) const {
  std::string key;
  if (!context.empty()) key.append(context).push_back('\x04');
  key.append(msgid);
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.empty() || it->second[0].empty()) return nullptr;
  return &it->second[0];
}

// Uses the singular as key, as load stored it. Null also when the entry has fewer forms than the
// rule asks for, so trn can fall back.
const std::string* Catalog::findPlural(std::string_view msgid, uint64_t n, std::string_view context) const {
  std::string key;
  if (!context.empty()) key.append(context).push_back('\x04');
  key.append(msgid);
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  const size_t form = static_cast<size_t>(plural_.index(n));
  if (form >= it->second.size() || it->second[form].empty()) return nullptr;
  return &it->second[form];
}

// --- translations

Translations::Translations() = default;

std::vector<std::string> Translations::available(const Resources& resources) {
  // English stands first and needs no catalog, as the message ids serve as its text.
  std::vector<std::string> out = {"en"};
  for (const auto& root : resources.roots()) {
    std::error_code ec;
    // With ec given, a root without a Locale folder yields an empty range instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(root / "Locale", ec)) {
      if (entry.path().extension() != ".mo") continue;
      const std::string lang = entry.path().stem().string();
      if (std::find(out.begin(), out.end(), lang) == out.end()) out.push_back(lang);
    }
  }
  return out;
}

// Tries the full tag and then its language alone, "pt_BR" before "pt". If neither loads, the state
// stays at English as set at the start. The returned reference shows the new value after a later
// call.
const std::string& Translations::use(const Resources& resources, std::string_view wanted) {
  // Copied before language_ is overwritten, so wanted may itself be a view of language_.
  const std::string tag = normalise(wanted);
  catalog_.reset();
  language_ = "en";
  for (const std::string& candidate : {tag, tag.substr(0, tag.find('_'))}) {
    // These need no catalog, so the search ends with English in place. "en_GB" is not caught at
    // first: its own catalog is tried before "en" stops the loop.
    if (candidate.empty() || lower(candidate) == "en" || lower(candidate) == "c" || lower(candidate) == "posix") break;
    const auto file = resources.locate("Locale/" + candidate, {".mo"});
    if (!file) continue;
    const auto bytes = readRegularFile(*file, 4 << 20);
    auto c = std::make_unique<Catalog>();
    std::string why;
    // When the file could not be read, load is not run and why stays empty, so the warning gives
    // no reason. A broken regional catalog still lets the plain language be tried.
    if (!bytes || !c->load(*bytes, &why)) {
      logWarning("Language: can not read " + file->string() + (why.empty() ? "" : ": " + why));
      continue;
    }
    catalog_ = std::move(c);
    language_ = candidate;
    break;
  }
  // Taken from language_, not from wanted: if the catalog for "fr" is missing, numbers stay
  // English along with the texts.
  numbers_ = styleOf(language_);
  // Asked by every canvas every frame: decided once, when the language is chosen.
  const std::string_view language = language_;
  const std::string_view base = language.substr(0, language.find('_'));
  rightToLeft_ = base == "ar" || base == "he" || base == "fa" || base == "ur";
  return language_;
}

std::string Translations::tr(std::string_view msgid) const {
  const std::string* t = catalog_ ? catalog_->find(msgid) : nullptr;
  return t ? *t : std::string(msgid);
}

std::string Translations::trc(std::string_view context, std::string_view msgid) const {
  const std::string* t = catalog_ ? catalog_->find(msgid, context) : nullptr;
  return t ? *t : std::string(msgid);
}

// Without a translation the English rule applies to the two given texts: singular for 1, plural
// for the rest, 0 included.
std::string Translations::trn(std::string_view singular, std::string_view plural, uint64_t n) const {
  const std::string* t = catalog_ ? catalog_->findPlural(singular, n) : nullptr;
  return t ? *t : std::string(n == 1 ? singular : plural);
}

// Only the ASCII digits are replaced; colons, signs and number()'s grouping marks pass through.
std::string Translations::digits(std::string_view ascii) const {
  if (numbers_.zero == U'0') return std::string(ascii);
  std::string out;
  for (char c : ascii)
    if (c >= '0' && c <= '9')
      appendUtf8(out, numbers_.zero + static_cast<char32_t>(c - '0'));
    else
      out += c;
  return out;
}

std::string Translations::number(int64_t value) const {
  const bool negative = value < 0;
  // Negating as unsigned also works for the lowest int64_t, whose magnitude, 9223372036854775808,
  // does not fit the signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string plain = std::to_string(magnitude);
  std::string grouped;
  const bool group = plain.size() >= static_cast<size_t>(3 + numbers_.minGrouping);
  for (size_t i = 0; i < plain.size(); ++i) {
    // Marks each place with a multiple of three digits left: 1234567 has 7, so marks go before
    // index 1 and index 4. The byte 1 stands in until the digits are mapped; it can not occur
    // inside a multi-byte UTF-8 character, so the loop below replaces only the marks.
    if (group && i > 0 && (plain.size() - i) % 3 == 0) grouped += '\x01';
    grouped += plain[i];
  }
  std::string out = negative ? "-" : "";
  for (char c : digits(grouped))
    if (c == '\x01')
      out += numbers_.group;
    else
      out += c;
  return out;
}

// Negative times show as 0:00. 65 gives 1:05 and 3725 gives 1:02:05; hours appear only from 3600
// on.
std::string Translations::clock(int64_t seconds) const {
  if (seconds < 0) seconds = 0;
  const int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  const std::string ascii = h > 0 ? fmt::format("{}:{:02}:{:02}", h, m, s) : fmt::format("{}:{:02}", m, s);
  return digits(ascii);
}

// --- choosing

std::string chooseLanguage(std::string_view setting, bool followSystem, const std::vector<std::string>& available,
                           const std::function<const char*(const char*)>& env) {
  // Returns the spelling used in available, which use needs to find the file. The full tag is
  // tried against the whole list before the bare language: "pt-BR" may settle for "pt", but
  // "pt_PT" does not match "pt_BR".
  auto match = [&](std::string_view tag) -> std::string {
    const std::string t = normalise(tag);
    for (const std::string& candidate : {t, t.substr(0, t.find('_'))})
      for (const std::string& a : available)
        if (!candidate.empty() && lower(a) == lower(candidate)) return a;
    return {};
  };
  if (!setting.empty()) {
    // A setting with no matching catalog is not final; the system's wishes are asked next.
    if (std::string m = match(setting); !m.empty()) return m;
  }
  if (!followSystem || !env) return "en";
  auto get = [&](const char* name) -> std::string {
    const char* v = env(name);
    return v ? v : "";
  };
  // The first variable that is set and not empty decides the locale.
  std::string locale = get("LC_ALL");
  if (locale.empty()) locale = get("LC_MESSAGES");
  if (locale.empty()) locale = get("LANG");
  const std::string base = normalise(locale);
  // As gettext: the C locale means untranslated, whatever LANGUAGE says.
  if (base == "C" || base == "POSIX") return "en";
  // A list such as "de:fr" in order of preference, which goes before the locale itself. Empty
  // items between colons match nothing.
  const std::string list = get("LANGUAGE");
  for (size_t at = 0; at < list.size();) {
    const size_t end = std::min(list.find(':', at), list.size());
    if (std::string m = match(std::string_view(list).substr(at, end - at)); !m.empty()) return m;
    at = end + 1;
  }
  if (std::string m = match(locale); !m.empty()) return m;
  return "en";
}

const std::string& applyLanguage(Engine& e, bool followSystem) {
  const std::string chosen =
      chooseLanguage(e.settings().getString(kLanguageSettingKey, ""), followSystem,
                     Translations::available(e.resources()), [](const char* n) { return std::getenv(n); });
  return e.translations().use(e.resources(), chosen);
}

// Before an engine exists, a Translations without a catalog answers, so ids come back unchanged.
const Translations& translations() {
  static const Translations english;
  return Engine::hasCurrent() ? Engine::current().translations() : english;
}

std::string tr(std::string_view msgid) { return translations().tr(msgid); }
std::string trc(std::string_view context, std::string_view msgid) { return translations().trc(context, msgid); }
std::string formatNumber(int64_t value) { return translations().number(value); }

}  // namespace tc
