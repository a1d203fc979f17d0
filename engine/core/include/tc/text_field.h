#pragma once
// A one-line text entry. The focused field takes the frame's typed text (keyboard, input
// method or synthetic typing, all through Input), erases and Return; it shows the input
// method's composition after the text until it is committed.
//
//   auto* field = go->addComponent<tc::TextField>();
//   field->display = label;           // a Text that shows the value
//   field->maxChars = 20;
//   field->onSubmit = [](const std::string& v) { ... };
//   field->focus();
#include <functional>
#include <string>
#include <string_view>

#include "tc/object.h"
#include "tc/ui.h"

namespace tc {

class TextField : public Component {
 public:
  Text* display = nullptr;
  std::string placeholder;
  Color textColor = Color::black();
  Color placeholderColor{0.5f, 0.5f, 0.5f, 1};
  size_t maxChars = 32;  // characters (code points), not bytes
  // Asked for every change; false keeps the old value (a character the field does not take).
  std::function<bool(const std::string& candidate)> accept;
  std::function<void(const std::string& value)> onChanged;
  std::function<void(const std::string& value)> onSubmit;

  const std::string& value() const { return value_; }
  void setValue(std::string value);
  void focus();
  void blur();
  bool focused() const;
  // The field that has the focus in this engine, or null.
  static TextField* focusedField();

  void update() override;
  void onDestroy() override;

  // Code points of valid UTF-8 text; the last one removed.
  static size_t charCount(std::string_view utf8);
  static std::string withoutLastChar(std::string_view utf8);

 private:
  void show();
  std::string value_;
  std::string shownComposition_;
  bool caretOn_ = false;
};

}  // namespace tc
