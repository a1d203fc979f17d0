/*
 * Cycles the game's language from one button. Each press finds the current language among those
 * offered, stores the next one, switches the translations to it and redraws the label. No index is
 * kept: the current language is read back from the translations each time.
 */
#include "language_switch.h"

#include <algorithm>

#include "tc/engine.h"
#include "tc/translations.h"
#include "tc/ui.h"

namespace {
// The order the button walks through; a language without a catalog is left out.
constexpr const char* kOrder[] = {"en", "de", "fr", "es", "pt_BR", "ar", "ja"};
}  // namespace

// English is let in without a catalog, so the list is never empty and Next() can take its front.
std::vector<std::string> LanguageSwitch::Offered(tc::Engine& engine) {
  const std::vector<std::string> have = tc::Translations::available(engine.resources());
  std::vector<std::string> out;
  for (const char* l : kOrder)
    if (std::string(l) == "en" || std::find(have.begin(), have.end(), l) != have.end()) out.emplace_back(l);
  return out;
}

// An unlisted code reads "English", so a language added to kOrder needs a line here too.
std::string LanguageSwitch::NativeName(const std::string& language) {
  if (language == "de") return "Deutsch";
  if (language == "fr") return "Français";
  if (language == "es") return "Español";
  if (language == "pt_BR") return "Português (Brasil)";
  if (language == "ar") return "العربية";
  if (language == "ja") return "日本語";
  return "English";
}

void LanguageSwitch::start() {
  if (note) note->gameObject()->setActive(false);
  show();
}

void LanguageSwitch::show() {
  if (label) label->text = "\U0001F310 " + NativeName(engine().translations().language());
}

void LanguageSwitch::Next() {
  tc::Engine& e = engine();
  const std::vector<std::string> offered = Offered(e);
  auto at = std::find(offered.begin(), offered.end(), e.translations().language());
  // With en, de and ja offered, ja wraps round to en; a current language that is not offered also
  // leads to en.
  const std::string next = at == offered.end() || at + 1 == offered.end() ? offered.front() : *(at + 1);
  e.settings().setString(tc::kLanguageSettingKey, next);
  e.settings().save();
  e.translations().use(e.resources(), next);
  show();
  if (note) {
    // Must follow use(), or the line would come out in the old language.
    note->text = tc::tr("Shown from the next screen on");
    note->gameObject()->setActive(true);
  }
}

LanguageSwitch* attachLanguageSwitch(tc::Button& button, tc::Text* note) {
  auto* sw = button.gameObject()->addComponent<LanguageSwitch>();
  sw->label = button.gameObject()->getComponentInChildren<tc::Text>();
  sw->note = note;
  // The listener tests this Ref, so a press after the component is gone does nothing.
  tc::Ref<LanguageSwitch> ref(sw);
  button.addListener([ref] {
    if (ref) ref->Next();
  });
  return sw;
}
