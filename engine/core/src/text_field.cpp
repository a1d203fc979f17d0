#include "tc/text_field.h"

#include <cmath>

#include "tc/engine.h"
#include "tc/text_metrics.h"

namespace tc {

namespace {
Ref<TextField> gFocused;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where the last code point of s[0, end) starts, and what it is.
size_t lastStart(std::string_view s, size_t end, char32_t& cp) {
  size_t b = end;
  while (b > 0 && isContinuation(static_cast<unsigned char>(s[b - 1]))) --b;
  if (b > 0) --b;
  const std::u32string one = decodeUtf8(s.substr(b, end - b));
  cp = one.empty() ? 0 : one[0];
  return b;
}

// Parts of an emoji that never stand alone: variation selectors, the keycap, skin tones, tags.
bool emojiPart(char32_t c) {
  return c == 0xFE0E || c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}
bool regionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
}  // namespace

size_t TextField::charCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if (!isContinuation(c)) ++n;
  return n;
}

// An emoji goes whole, as a player sees it: with its skin tone, its selector, a family joined by
// zero-width joiners, a flag's two letters.
std::string TextField::withoutLastChar(std::string_view utf8) {
  char32_t cp = 0;
  size_t end = lastStart(utf8, utf8.size(), cp);
  for (int guard = 0; end > 0 && guard < 64; ++guard) {
    char32_t before = 0;
    const size_t at = lastStart(utf8, end, before);
    if (emojiPart(cp) || before == 0x200D) {  // the part goes with what it belongs to
      end = at;
      cp = before;
      if (before == 0x200D && end > 0) end = lastStart(utf8, end, cp);
      continue;
    }
    if (regionalIndicator(cp) && regionalIndicator(before)) end = at;
    break;
  }
  return std::string(utf8.substr(0, end));
}

void TextField::setValue(std::string value) {
  // Stored as given: maxChars, accept and onChanged apply only to the input handled in update().
  value_ = std::move(value);
  show();
}

void TextField::focus() {
  gFocused = this;
  show();
}

void TextField::blur() {
  if (gFocused == this) gFocused.reset();
  show();
}

bool TextField::focused() const { return gFocused.get() == this; }

TextField* TextField::focusedField() { return gFocused.get(); }

void TextField::onDestroy() {
  if (gFocused == this) gFocused.reset();
}

void TextField::update() {
  if (!focused() || !gameObject()->activeInHierarchy()) return;
  Input& in = engine().input();
  in.textWanted = true;
  if (auto* r = gameObject()->getComponent<UIRect>()) {
    Rect local = r->localRect();
    Vec2 a = engine().worldToScreen(transform().transformPoint({local.x, local.y + local.h, 0}));
    Vec2 b = engine().worldToScreen(transform().transformPoint({local.x + local.w, local.y, 0}));
    // min and abs give a rectangle with positive sides whichever way the two corners fall on the
    // screen.
    in.textArea = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  std::string next = value_;
  for (int i = 0; i < in.erases; ++i) next = withoutLastChar(next);
  // Typed text goes in character by character, so a paste stops at the limit instead of vanishing.
  for (size_t i = 0; i < in.typed.size();) {
    size_t len = 1;
    while (i + len < in.typed.size() && isContinuation(static_cast<unsigned char>(in.typed[i + len]))) ++len;
    std::string candidate = next + in.typed.substr(i, len);
    i += len;
    if (charCount(candidate) > maxChars) break;
    // A refused character is left out and the next ones are still tried, whereas the limit above
    // ends the loop.
    if (!accept || accept(candidate)) next = std::move(candidate);
  }
  bool changed = next != value_;
  value_ = std::move(next);
  bool caret = std::fmod(engine().time().unscaledTime, 1.0) < 0.5;  // blinks even at time scale 0
  if (changed || caret != caretOn_ || in.composition != shownComposition_) {
    caretOn_ = caret;
    shownComposition_ = in.composition;
    show();
  }
  if (changed && onChanged) onChanged(value_);
  if (in.submit && onSubmit) onSubmit(value_);
}

void TextField::show() {
  if (!display) return;
  bool hasFocus = focused();
  if (value_.empty() && shownComposition_.empty() && !hasFocus) {
    display->text = placeholder;
    display->color = placeholderColor;
    return;
  }
  // The composition is shown after the value but is not part of value_, so the callbacks do not
  // see it.
  display->text = value_ + (hasFocus ? shownComposition_ : "") + (hasFocus && caretOn_ ? "|" : "");
  display->color = textColor;
}

}  // namespace tc
