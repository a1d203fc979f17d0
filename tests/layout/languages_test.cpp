// The game in every language at every window size: each screen's labels translated, each one
// fitting its box, and in Arabic the interface mirrored (what stands left stands right) with
// its pictures drawn as they are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "help_popup.h"
#include "layout_check.h"
#include "layout_screens.h"
#include "tc/draw_list.h"
#include "tc/engine.h"
#include "tc/translations.h"
#include "tc/ui.h"
#include "tutorial_pages.h"

namespace {

const tc::Text* labelOf(tc::Engine& e, const std::string& path) {
  tc::GameObject* go = e.find(path);
  if (!go) return nullptr;
  std::vector<tc::GameObject*> todo = {go};
  while (!todo.empty()) {
    tc::GameObject* g = todo.back();
    todo.pop_back();
    if (auto* t = g->getComponent<tc::Text>()) return t;
    for (tc::GameObject* c : g->transform().children()) todo.push_back(c);
  }
  return nullptr;
}

float screenX(tc::Engine& e, const std::string& path) {
  tc::GameObject* go = e.find(path);
  return go ? e.worldToScreen(go->transform().position()).x : -1;
}

TEST(Languages, MenuInGermanAndArabicAtEverySize) {
  const struct {
    const char* language;
    std::vector<std::pair<const char*, const char*>> labels;
    bool mirrored;
  } cases[] = {
      {"en",
       {{"MenuCanvas/Menu/MenuPlayButton", "Play"},
        {"MenuCanvas/Menu/MenuDaily", "Daily"},
        {"MenuCanvas/Menu/MenuWheel", "Spin"},
        {"MenuCanvas/Menu/MusicButton", "Music: On"},
        {"MenuCanvas/Menu/SoundButton", "Sound: On"}},
       false},
      {"de",
       {{"MenuCanvas/Menu/MenuPlayButton", "Spielen"},
        {"MenuCanvas/Menu/MenuDaily", "Täglich"},
        {"MenuCanvas/Menu/MenuWheel", "Drehen"},
        {"MenuCanvas/Menu/MusicButton", "Musik: An"},
        {"MenuCanvas/Menu/SoundButton", "Ton: An"}},
       false},
      {"ar",
       {{"MenuCanvas/Menu/MenuPlayButton", "العب"},
        {"MenuCanvas/Menu/MenuDaily", "يومي"},
        {"MenuCanvas/Menu/MenuWheel", "أدر"},
        {"MenuCanvas/Menu/MusicButton", "الموسيقى: تشغيل"},
        {"MenuCanvas/Menu/SoundButton", "الصوت: تشغيل"}},
       true},
  };
  for (const auto& c : cases)
    for (const layout::WindowSize& size : layout::windowSizes()) {
      SCOPED_TRACE(std::string(c.language) + " at " + size.name());
      const std::string dir = (std::filesystem::temp_directory_path() /
                               ("tc-languages-" + std::to_string(::getpid()) + "-" + c.language + "-" + size.name()))
                                  .string();
      {
        layout::Session session(dir, size, true, false);
        tc::Engine& e = session.engine();
        if (std::string(c.language) != "en") e.settings().setString(tc::kLanguageSettingKey, c.language);
        ASSERT_EQ(tc::applyLanguage(e, false), c.language) << "no catalog (the tc_translations target builds them)";
        session.menu();
        for (const auto& [path, want] : c.labels) {
          const tc::Text* t = labelOf(e, path);
          ASSERT_NE(t, nullptr) << path;
          EXPECT_EQ(t->text, want) << path;
        }
        const float daily = screenX(e, "MenuCanvas/Menu/MenuDaily"), wheel = screenX(e, "MenuCanvas/Menu/MenuWheel");
        const float middle = static_cast<float>(e.screenWidth()) / 2;
        EXPECT_EQ(daily > middle, c.mirrored) << daily;
        EXPECT_EQ(wheel < middle, c.mirrored) << wheel;
        EXPECT_EQ(layout::describe(layout::check(e)), "");
      }
      std::filesystem::remove_all(dir);
    }
}

// The catalogs as written (po/): every English text of the template has a translation in each
// language, and each translation keeps the placeholders of its English text (a lost "{0}"
// would silently fall back to English, a made-up one would show as written).
struct PoEntry {
  std::string msgid, plural;
  std::vector<std::string> forms;  // msgstr, or msgstr[0..]
};

std::string unquote(const std::string& line) {
  const size_t a = line.find('"'), b = line.rfind('"');
  std::string out;
  for (size_t i = a + 1; i < b; ++i) {
    if (line[i] == '\\' && i + 1 < b) {
      const char c = line[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += line[i];
    }
  }
  return out;
}

std::vector<PoEntry> readPo(const std::string& path) {
  std::ifstream in(path);
  std::vector<PoEntry> out;
  std::string line, *last = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("msgid_plural ", 0) == 0) {
      last = &(out.back().plural = unquote(line));
    } else if (line.rfind("msgid ", 0) == 0) {
      out.push_back({unquote(line), "", {}});
      last = &out.back().msgid;
    } else if (line.rfind("msgstr", 0) == 0) {
      out.back().forms.push_back(unquote(line));
      last = &out.back().forms.back();
    } else if (line.rfind('"', 0) == 0 && last) {
      *last += unquote(line);
    }
  }
  if (!out.empty() && out.front().msgid.empty()) out.erase(out.begin());  // the header
  return out;
}

std::multiset<std::string> placeholders(const std::string& text) {
  static const std::regex kPlaceholder("\\{[0-9]+\\}");
  std::multiset<std::string> out;
  for (std::sregex_iterator i(text.begin(), text.end(), kPlaceholder), end; i != end; ++i) out.insert(i->str());
  return out;
}

std::string pathOf(const tc::GameObject* go) {
  std::string path;
  for (; go; go = go->transform().parentObject()) path = go->name + (path.empty() ? "" : "/" + path);
  return path;
}

// Every label drawn on the screen, by its object's path.
std::map<std::string, std::string> shownTexts(tc::Engine& e) {
  tc::DrawList list;
  e.buildDrawList(list);
  std::map<std::string, std::string> out;
  for (const tc::DrawCommand& c : list.commands) {
    if (c.kind != tc::DrawCommand::Kind::Text || !c.source) continue;
    if (const auto* t = c.source->getComponent<tc::Text>(); t && !t->text.empty()) out[pathOf(c.source)] = t->text;
  }
  return out;
}

// The English texts the catalogs know, as patterns ("Level {0}" matches "Level 12").
const std::vector<std::regex>& catalogPatterns() {
  static const std::vector<std::regex> all = [] {
    std::vector<std::regex> out;
    for (const PoEntry& e : readPo(std::string(TC_PO_DIR) + "/tumblecrate.pot"))
      for (const std::string& id : {e.msgid, e.plural}) {
        if (id.empty()) continue;
        std::string re;
        for (size_t i = 0; i < id.size(); ++i) {
          if (id[i] == '{' && i + 2 < id.size() && std::isdigit(static_cast<unsigned char>(id[i + 1])) &&
              id[i + 2] == '}') {
            re += "(.+)";
            i += 2;
          } else if (std::string_view("\\^$.|?*+()[]{}").find(id[i]) != std::string_view::npos) {
            re += std::string("\\") + id[i];
          } else {
            re += id[i];
          }
        }
        out.emplace_back(re);
      }
    return out;
  }();
  return all;
}

bool fromCatalog(const std::string& english) {
  for (const std::regex& r : catalogPatterns())
    if (std::regex_match(english, r)) return true;
  return false;
}

// What a player of another language reads on the screen left in English: a label whose text is
// an English text the catalog translates, or one that reads as it does in English and that no
// catalog knows (words, not numbers), so its code never asked for a translation.
std::vector<std::string> untranslated(tc::Engine& e, const std::map<std::string, std::string>& english) {
  std::set<std::string> out;
  for (const auto& [path, text] : shownTexts(e)) {
    if (e.translations().tr(text) != text) out.insert(path + ": " + text);
    auto was = english.find(path);
    if (was == english.end() || was->second != text || fromCatalog(text)) continue;
    // "II", the pause button's sign, is a picture drawn with letters.
    const bool words = text != "II" && std::any_of(text.begin(), text.end(), [](char ch) {
                         return std::isalpha(static_cast<unsigned char>(ch));
                       });
    if (words) out.insert(path + ": " + text);
  }
  return {out.begin(), out.end()};
}

struct LanguageCase {
  std::string language;
  layout::WindowSize size;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.language << " at " << c.size.name(); }

class EveryScreen : public testing::TestWithParam<LanguageCase> {};

// One process per language and size walks every screen: cheaper than a process per screen.
TEST_P(EveryScreen, TranslatedAndFitting) {
  const LanguageCase& c = GetParam();
  for (const layout::Screen& s : layout::screens()) {
    SCOPED_TRACE(s.name + " in " + c.language + " at " + c.size.name());
    const std::string dir = (std::filesystem::temp_directory_path() / ("tc-every-" + std::to_string(::getpid()) + "-" +
                                                                       c.language + "-" + s.name + "-" + c.size.name()))
                                .string();
    std::map<std::string, std::string> english;
    {
      layout::Session session(dir, c.size, true, s.scripted);
      s.open(session);
      english = shownTexts(session.engine());
    }
    {
      layout::Session session(dir, c.size, true, s.scripted);
      tc::Engine& e = session.engine();
      e.settings().setString(tc::kLanguageSettingKey, c.language);
      ASSERT_EQ(tc::applyLanguage(e, false), c.language) << "no catalog (the tc_translations target builds them)";
      s.open(session);
      EXPECT_EQ(layout::describe(layout::check(e)), "");
      EXPECT_EQ(untranslated(e, english), std::vector<std::string>{});
    }
    std::filesystem::remove_all(dir);
  }
}

std::vector<LanguageCase> languageCases() {
  std::vector<LanguageCase> out;
  for (const char* l : {"de", "fr", "es", "pt_BR", "ar", "ja"})
    for (const layout::WindowSize& w : layout::windowSizes()) out.push_back({l, w});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryScreen, testing::ValuesIn(languageCases()),
                         [](const testing::TestParamInfo<LanguageCase>& i) {
                           return i.param.language + "_" + i.param.size.name();
                         });

TEST(Catalogs, EveryTextTranslatedWithItsPlaceholders) {
  const std::vector<PoEntry> english = readPo(std::string(TC_PO_DIR) + "/tumblecrate.pot");
  ASSERT_GT(english.size(), 150u);
  for (const char* language : {"de", "fr", "es", "pt_BR", "ar", "ja"}) {
    SCOPED_TRACE(language);
    std::map<std::string, PoEntry> have;
    for (PoEntry& e : readPo(std::string(TC_PO_DIR) + "/" + language + ".po")) have[e.msgid] = std::move(e);
    for (const PoEntry& e : english) {
      auto it = have.find(e.msgid);
      ASSERT_NE(it, have.end()) << "no translation of \"" << e.msgid << "\"";
      const std::multiset<std::string> want = placeholders(e.msgid);
      for (const std::string& form : it->second.forms) {
        EXPECT_FALSE(form.empty()) << e.msgid;
        const std::multiset<std::string> got = placeholders(form);
        // A plural form for one exact count ("روح واحدة", one life) may leave the number out.
        if (e.plural.empty() || !got.empty()) {
          EXPECT_EQ(got, want) << e.msgid << " => " << form;
        }
      }
    }
  }
}

// The settings' language button: each press the next language, kept in the setting, named in
// its own words; the next screen speaks it (and in Arabic is mirrored).
TEST(Languages, ThePauseButtonWalksTheLanguagesAndTheNextScreenSpeaksIt) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tc-language-switch-" + std::to_string(::getpid()))).string();
  {
    layout::Session session(dir, layout::windowSizes().front(), true);
    tc::Engine& e = session.engine();
    session.level(1);
    session.back();  // the pause popup
    const tc::Text* name = labelOf(e, "Canvas/SettingsPopup(Clone)/LanguageButton");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "\U0001F310 English");
    const std::vector<std::pair<const char*, const char*>> walk = {
        {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}, {"pt_BR", "Português (Brasil)"},
        {"ar", "العربية"}, {"ja", "日本語"},   {"en", "English"}};
    for (const auto& [language, shown] : walk) {
      session.press("LanguageButton");
      EXPECT_EQ(e.settings().getString(tc::kLanguageSettingKey, ""), language);
      EXPECT_EQ(e.translations().language(), language);
      EXPECT_EQ(name->text, std::string("\U0001F310 ") + shown);
      const tc::Text* note = labelOf(e, "Canvas/SettingsPopup(Clone)/LanguageNote");
      ASSERT_NE(note, nullptr);
      EXPECT_EQ(note->text, tc::tr("Shown from the next screen on"));
      EXPECT_EQ(layout::describe(layout::check(e)), "") << language;
    }
    // German chosen, the map (the next screen) in German.
    session.press("LanguageButton");
    session.press("MapButton");  // asks first: leaving loses a life
    session.press("LeaveButton");
    session.run(3.0f);
    const tc::Text* daily = labelOf(e, "Canvas/DailyButton/Label");
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->text, "Täglich");
  }
  std::filesystem::remove_all(dir);
}

// Every tutorial page in every language: its words wrap inside the card at a size still read
// at a glance, no smaller than four fifths of what the English page is drawn at.
TEST(Languages, EveryTutorialPageReadsInEveryLanguage) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tc-tutorial-pages-" + std::to_string(::getpid()))).string();
  {
    layout::Session session(dir, layout::windowSizes().front(), true);
    tc::Engine& e = session.engine();
    session.level(1);
    tc::GameObject* canvas = e.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    auto drawnAt = [&](const HelpPage& page, float& px, size_t& lines) {
      tc::GameObject* root = e.createObject("Page", canvas);
      buildHelpPage(*root, page);
      const tc::Text* text = labelOf(e, "Canvas/Page/Card/Text");
      ASSERT_NE(text, nullptr);
      const tc::TextPlacement p = text->placement();
      px = p.fit.px;
      lines = p.fit.lines.size();
      e.destroyImmediate(root);
    };
    for (const HelpPage& page : tutorial::pages()) {
      e.translations().use(e.resources(), "en");
      float english = 0;
      size_t englishLines = 0;
      drawnAt(page, english, englishLines);
      for (const char* language : {"de", "fr", "es", "pt_BR", "ar", "ja"}) {
        SCOPED_TRACE(tutorial::pageName(page.level, page.step, page.begin) + " in " + language);
        e.translations().use(e.resources(), language);
        ASSERT_NE(tc::tr(page.text), page.text);
        float px = 0;
        size_t lines = 0;
        drawnAt(page, px, lines);
        EXPECT_GE(px, 0.8f * english) << tc::tr(page.text);
        EXPECT_LE(lines, 4u) << tc::tr(page.text);
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
