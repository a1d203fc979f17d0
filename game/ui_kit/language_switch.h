#pragma once
// The settings' language button: each press takes the next language the game has words for,
// keeps it in the "Language" setting and switches to it. The button reads the language's own
// name; the screens built from then on (the next one) speak it, and a line under the button
// says so in the new language.
#include <string>
#include <vector>

#include "tc/object.h"

namespace tc {
class Button;
class Text;
}  // namespace tc

class LanguageSwitch : public tc::Component {
 public:
  tc::Ref<tc::Text> label;  // the language's name
  tc::Ref<tc::Text> note;   // "Shown from the next screen on", once the language changed

  void start() override;
  void Next();

  // The languages in the order the button offers them (English first), those with a catalog.
  static std::vector<std::string> Offered(tc::Engine& engine);
  // A language's name in that language ("Deutsch", "العربية").
  static std::string NativeName(const std::string& language);

 private:
  void show();
};

// Makes `button` the language switch; `note` is the line under it.
LanguageSwitch* attachLanguageSwitch(tc::Button& button, tc::Text* note);
