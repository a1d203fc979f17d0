// The menu in German and Arabic at every window size: its labels translated, each one fitting
// its box, and in Arabic the interface mirrored (what stands left stands right) with its
// pictures drawn as they are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layout_check.h"
#include "layout_screens.h"
#include "tc/engine.h"
#include "tc/translations.h"
#include "tc/ui.h"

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
        {"MenuCanvas/Menu/MenuWheel", "العجلة"},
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

}  // namespace
