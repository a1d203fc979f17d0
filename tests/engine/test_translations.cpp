// Translations: compiled catalogs read (and broken ones refused whole), plural forms as each
// language counts, the language chosen as gettext would, numbers and clocks in the language's
// way, and placeholders that survive a broken translation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tc/engine.h"
#include "tc/translations.h"

namespace tc {
namespace {

// The conditions run left to right and the first match wins, so the order matters. For 102, n%100
// is 2, which misses both ranges and gives form 5; for 111 it is 11, which gives form 4. A catalog
// using this rule needs six strings per plural, in form order.
constexpr const char* kArabicPlural =
    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;";

// A .mo file as msgfmt writes it (no hash table): originals sorted, header first.
std::string moFile(std::map<std::string, std::string> entries, const std::string& pluralForms) {
  // The empty id is the header entry, and std::map sorts it before every other key, so it becomes
  // entry 0. Any "" entry passed in is overwritten. The map is taken by value, so the caller's
  // copy is untouched.
  entries[""] = "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + pluralForms + "\n";
  const uint32_t n = static_cast<uint32_t>(entries.size());
  // The file is a 28-byte header, a table for the originals and one for the translations, then the
  // strings. Each table entry is a 4-byte length and a 4-byte offset, hence 16 bytes per message.
  // Header fields not written below stay zero.
  std::string head(28, '\0'), tables(16 * n, '\0'), strings;
  // Copies the value in the machine's own byte order; the four bytes from the given position must
  // already exist in the string.
  auto put = [](std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
  put(head, 0, 0x950412de);
  put(head, 8, n);
  put(head, 12, 28);
  put(head, 16, 28 + 8 * n);
  // Offsets count from the start of the file, so the strings begin after both tables: with 2
  // entries, at 28 + 32 = 60.
  const size_t base = 28 + 16 * n;
  uint32_t k = 0;
  std::vector<std::pair<uint32_t, uint32_t>> originals, translations;
  for (const auto& [id, text] : entries) {
    // The offset has to be taken before the string is appended. The length leaves out the closing
    // NUL but counts NULs inside the id, which is how a plural's forms stay together in one entry.
    originals.push_back({static_cast<uint32_t>(id.size()), static_cast<uint32_t>(base + strings.size())});
    strings += id + '\0';
    translations.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(base + strings.size())});
    strings += text + '\0';
    ++k;
  }
  for (uint32_t i = 0; i < n; ++i) {
    put(tables, 8 * i, originals[i].first);
    put(tables, 8 * i + 4, originals[i].second);
    put(tables, 8 * n + 8 * i, translations[i].first);
    put(tables, 8 * n + 8 * i + 4, translations[i].second);
  }
  return head + tables + strings;
}

TEST(PluralRule, CountsAsEachLanguageDoes) {
  const auto english = PluralRule::parse("nplurals=2; plural=(n != 1);");
  const auto arabic = PluralRule::parse(kArabicPlural);
  const auto japanese = PluralRule::parse("nplurals=1; plural=0;");
  const auto french = PluralRule::parse("nplurals=2; plural=(n > 1);");
  ASSERT_TRUE(english && arabic && japanese && french);
  EXPECT_EQ(arabic->forms(), 6);
  // The counts sit at the edges of the Arabic ranges: 10 and 11 part forms 3 and 4, while 100 to
  // 102 fall to form 5 and 103 returns to form 3. French differs from English only at 0, which it
  // counts as singular.
  const struct {
    uint64_t n;
    int en, ar, fr;
  } cases[] = {{0, 1, 0, 0},   {1, 0, 1, 0},   {2, 1, 2, 1},      {3, 1, 3, 1},   {10, 1, 3, 1},
               {11, 1, 4, 1},  {99, 1, 4, 1},  {100, 1, 5, 1},    {101, 1, 5, 1}, {102, 1, 5, 1},
               {103, 1, 3, 1}, {111, 1, 4, 1}, {1000000, 1, 5, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(english->index(c.n), c.en) << c.n;
    EXPECT_EQ(arabic->index(c.n), c.ar) << c.n;
    EXPECT_EQ(french->index(c.n), c.fr) << c.n;
    EXPECT_EQ(japanese->index(c.n), 0) << c.n;
  }
  // A form past nplurals reads as the first; a broken header is refused.
  EXPECT_EQ(PluralRule::parse("nplurals=2; plural=n;")->index(7), 0);
  for (const char* bad : {"nplurals=2; plural=n ==;", "nplurals=0; plural=0;", "plural=n;", "nplurals=2; plural=(n;",
                          "nplurals=2; plural=n ? 1;", "nplurals=9; plural=n;", "nplurals=2; plural=n/0 x;"})
    EXPECT_FALSE(PluralRule::parse(bad)) << bad;
  // Five thousand unclosed parentheses: nesting this deep has to end in a refusal like any other
  // bad header.
  std::string deep = "nplurals=2; plural=";
  for (int i = 0; i < 5000; ++i) deep += "(";
  EXPECT_FALSE(PluralRule::parse(deep));
  EXPECT_EQ(PluralRule::parse("nplurals=2; plural=n/0;")->index(5), 0);  // no crash on a zero divisor
}

TEST(Catalog, ReadsTranslationsAndPluralsAndRefusesBrokenFiles) {
  // Joins the parts with a NUL between them. The separator is added only once something has been
  // written, so the first part must not be empty.
  auto nul = [](std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : std::string(1, '\0')) + p;
    return out;
  };
  // The plural entry's key holds singular and plural together, and its value lists the six Arabic
  // forms in order. In the menu entry, byte 4 parts the context from the id; the S after it is no
  // hex digit, so the escape ends there.
  const std::string mo = moFile(
      {{"Play", "العب"},
       {nul({"{0} life", "{0} lives"}), nul({"لا أرواح", "روح واحدة", "روحان", "{0} أرواح", "{0} روحًا", "{0} روح"})},
       {"menu\x04Spin", "العجلة"},
       {"Untranslated", ""}},
      kArabicPlural);
  Catalog c;
  std::string why;
  ASSERT_TRUE(c.load(mo, &why)) << why;
  EXPECT_EQ(*c.find("Play"), "العب");
  EXPECT_EQ(*c.find("Spin", "menu"), "العجلة");
  // The context is part of the key, so the menu entry does not answer a lookup without one.
  EXPECT_EQ(c.find("Spin"), nullptr);
  EXPECT_EQ(c.find("Untranslated"), nullptr);  // an empty translation is no translation
  // The lookup goes by the singular alone, and the rule picks the string: 7 gives form 3, the
  // fourth string, and 100 gives form 5, the last.
  EXPECT_EQ(*c.findPlural("{0} life", 0), "لا أرواح");
  EXPECT_EQ(*c.findPlural("{0} life", 2), "روحان");
  EXPECT_EQ(*c.findPlural("{0} life", 7), "{0} أرواح");
  EXPECT_EQ(*c.findPlural("{0} life", 100), "{0} روح");

  // Cut anywhere, or with a table or string pointing outside the file: refused, nothing kept.
  for (size_t cut : {size_t(0), size_t(10), size_t(27), mo.size() / 2, mo.size() - 1}) {
    Catalog broken;
    EXPECT_FALSE(broken.load(mo.substr(0, cut))) << cut;
    EXPECT_EQ(broken.size(), 0u);
  }
  std::string outside = mo;
  const uint32_t far = 0x7fffffff;
  // This overwrites the offset of the first original, the header's empty id. Its length is 0, so
  // the offset alone must cause the refusal.
  std::memcpy(&outside[28 + 4], &far, 4);
  EXPECT_FALSE(c.load(outside, &why));
  EXPECT_EQ(*c.find("Play"), "العب");  // the good catalog stays
  EXPECT_FALSE(Catalog().load(std::string(64, 'x')));
  EXPECT_FALSE(Catalog().load(moFile({{"a", "b"}}, "nplurals=2; plural=((n;")));
}

TEST(Languages, ChosenFromTheSettingThenTheSystem) {
  const std::vector<std::string> shipped = {"en", "de", "fr", "es", "pt_BR", "ar", "ja"};
  // LANGUAGE is a list tried in order, ahead of the others: sv is not shipped, so "sv:fr:de" gives
  // fr, and a lone "sv" falls through to LANG. After it come LC_ALL, LC_MESSAGES and LANG.
  const struct {
    const char* setting;
    bool system;
    std::map<std::string, std::string> env;
    const char* want;
  } cases[] = {
      {"", true, {{"LANG", "de_DE.UTF-8"}}, "de"},
      {"", true, {{"LANG", "de_AT.UTF-8"}}, "de"},
      {"", true, {{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
      {"", true, {{"LANG", "pt_PT.UTF-8"}}, "en"},  // only Brazilian Portuguese is shipped
      {"", true, {{"LANGUAGE", "sv:fr:de"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
      {"", true, {{"LANGUAGE", "sv"}, {"LANG", "ja_JP.UTF-8"}}, "ja"},
      {"", true, {{"LC_ALL", "ar_EG.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}}, "ar"},
      {"", true, {{"LC_MESSAGES", "es_MX.UTF-8"}, {"LANG", "fr_FR"}}, "es"},
      {"", true, {{"LANGUAGE", "de"}, {"LANG", "C"}}, "en"},  // the C locale is untranslated
      {"", true, {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "en"},
      {"", true, {}, "en"},
      {"ar", true, {{"LANG", "de_DE.UTF-8"}}, "ar"},  // the setting wins
      {"pt-BR", false, {}, "pt_BR"},
      {"klingon", true, {{"LANG", "fr_FR.UTF-8"}}, "fr"},  // an unknown setting follows the system
      {"", false, {{"LANG", "de_DE.UTF-8"}}, "en"},        // headless: the setting only
  };
  for (const auto& c : cases) {
    // Answers as getenv does, with null for an unset name. The pointers refer to strings inside
    // the case, so they stay valid throughout the call.
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(chooseLanguage(c.setting, c.system, shipped, env), c.want) << c.setting;
  }
}

// Each test gets real catalog files in a temporary directory and an engine whose resource root is
// that directory. The process id in the name keeps test processes running side by side out of each
// other's files.
class LocaleFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tc-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Locale");
    // The last German pattern lacks its closing brace on purpose, for the fallback to English
    // checked below.
    write("de", moFile({{"Play", "Spielen"}, {"Level {0}", "Level {0}"}, {"Broken {0}", "Kaputt {0"}},
                       "nplurals=2; plural=(n != 1);"));
    write("ar", moFile({{"Play", "العب"}, {"Level {0}", "المرحلة {0}"}}, kArabicPlural));
    // These catalogs hold only a header, which is enough for the language to be chosen and its
    // number style tested.
    write("fr", moFile({}, "nplurals=2; plural=(n > 1);"));
    write("es", moFile({}, "nplurals=2; plural=(n != 1);"));
    write("ja", moFile({}, "nplurals=1; plural=0;"));
    std::ofstream(dir_ / "Locale" / "xx.mo") << "not a catalog";
    EngineConfig cfg;
    cfg.resourceRoots = {dir_};
    engine_ = std::make_unique<Engine>(std::move(cfg));
  }
  void TearDown() override {
    // The engine goes before the directory it was given as its resource root.
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& lang, const std::string& bytes) {
    std::ofstream(dir_ / "Locale" / (lang + ".mo"), std::ios::binary) << bytes;
  }
  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(LocaleFiles, NumbersClocksAndPatternsInEachLanguage) {
  Translations& t = engine_->translations();
  EXPECT_EQ(t.language(), "en");
  EXPECT_EQ(tr("Play"), "Play");
  // Spanish leaves four digits ungrouped but groups longer numbers. The French separator is a
  // narrow no-break space; its escape takes exactly four hex digits, so the 234 after it is text.
  const struct {
    const char* language;
    const char* thousands;
    const char* millions;
    const char* clock;
  } cases[] = {
      {"en", "1,234", "-1,234,567", "1:04:05"},
      {"de", "1.234", "-1.234.567", "1:04:05"},
      {"fr", "1\u202F234", "-1\u202F234\u202F567", "1:04:05"},
      {"es", "1234", "-1.234.567", "1:04:05"},
      {"ja", "1,234", "-1,234,567", "1:04:05"},
      {"ar", "١٬٢٣٤", "-١٬٢٣٤٬٥٦٧", "١:٠٤:٠٥"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.use(engine_->resources(), c.language), c.language);
    EXPECT_EQ(t.number(1234), c.thousands) << c.language;
    EXPECT_EQ(t.number(-1234567), c.millions) << c.language;
    EXPECT_EQ(t.number(999), t.digits("999")) << c.language;
    // 3845 seconds are 1 hour, 4 minutes and 5 seconds; below an hour the hour part is dropped, as
    // 65 shows further down.
    EXPECT_EQ(t.clock(3845), c.clock) << c.language;
  }
  // Counts on the game's screens: English keeps the plain digits it always showed.
  t.use(engine_->resources(), "en");
  EXPECT_EQ(formatCount(12345), "12345");
  EXPECT_EQ(formatDigits("04:59"), "04:59");
  t.use(engine_->resources(), "ar");
  EXPECT_EQ(formatCount(12345), "١٢٬٣٤٥");
  EXPECT_EQ(formatDigits("04:59"), "٠٤:٥٩");
  EXPECT_EQ(t.use(engine_->resources(), "de").size(), 2u);
  EXPECT_EQ(formatCount(12345), "12.345");
  EXPECT_EQ(t.clock(65), "1:05");
  EXPECT_EQ(trFormat("Level {0}", formatNumber(12)), "Level 12");
  EXPECT_EQ(trFormat("Broken {0}", 3), "Broken 3");  // the broken German pattern gives way to English
  EXPECT_FALSE(t.rightToLeft());

  EXPECT_EQ(t.use(engine_->resources(), "ar_EG"), "ar");
  EXPECT_TRUE(t.rightToLeft());
  EXPECT_TRUE(t.layoutRightToLeft());
  // The layout direction follows the language until it is set; here it turns left to right while
  // Arabic stays in use.
  t.setLayoutRightToLeft(false);
  EXPECT_FALSE(t.layoutRightToLeft());
  t.setLayoutRightToLeft(std::nullopt);
  EXPECT_EQ(trFormat("Level {0}", formatNumber(12)), "المرحلة ١٢");

  // A file that is not a catalog, or a language not shipped: English, nothing half-loaded.
  EXPECT_EQ(t.use(engine_->resources(), "xx"), "en");
  // Arabic was in use just before, so the English text shows that its strings were dropped too.
  EXPECT_EQ(tr("Play"), "Play");
  EXPECT_EQ(t.use(engine_->resources(), "sv_SE"), "en");
  const std::vector<std::string> shipped = Translations::available(engine_->resources());
  EXPECT_EQ(shipped.front(), "en");
  EXPECT_NE(std::find(shipped.begin(), shipped.end(), "ar"), shipped.end());

  // English is in use at this point, so the German text below can only come from the stored
  // setting.
  engine_->settings().setString(kLanguageSettingKey, "de");
  EXPECT_EQ(applyLanguage(*engine_, false), "de");
  EXPECT_EQ(tr("Play"), "Spielen");
}

}  // namespace
}  // namespace tc
