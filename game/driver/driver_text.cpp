#include "json_driver.h"
#include "tc/text_field.h"

using nlohmann::json;
using nlohmann::ordered_json;

// {"cmd":"type","text":"Zoë"} adds the text to the focused field, as the keyboard would;
// {"cmd":"type","erase":2} takes two characters off; "submit":true presses Return after.
ordered_json JsonDriver::type(const json& cmd) {
  tc::TextField* field = tc::TextField::focusedField();
  if (!field || !field->gameObject()->activeInHierarchy()) return error("no text field has the focus");
  std::string text;
  if (cmd.contains("text")) {
    if (!cmd["text"].is_string()) return error("\"text\" must be a text");
    text = cmd["text"].get<std::string>();
  }
  int erases = 0;
  if (cmd.contains("erase")) {
    if (!cmd["erase"].is_number_integer() || cmd["erase"].get<int>() < 0 || cmd["erase"].get<int>() > 1000)
      return error("\"erase\" must be a whole number from 0 to 1000");
    erases = cmd["erase"].get<int>();
  }
  bool submit = cmd.contains("submit") && cmd["submit"].is_boolean() && cmd["submit"].get<bool>();
  tc::Ref<tc::TextField> typedInto = field;
  engine_.input().queueText(text);
  // Erases and Return arrive as their own frames' keys, after the text, as a keyboard sends them.
  step();
  for (int i = 0; i < erases; ++i) {
    engine_.input().erases = 1;
    step();
  }
  if (submit) {
    engine_.input().submit = true;
    step();
  }
  ordered_json a = ok();
  if (typedInto) a["value"] = typedInto->value();
  return a;
}
