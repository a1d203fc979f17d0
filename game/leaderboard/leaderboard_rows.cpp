/*
 * Turns list and rank replies into player records, cuts names to their boxes and fills the rows
 * with text and a picture. A row's SetData writes its labels and passes the address to loadAvatar,
 * which keeps one AvatarLoader on the row's object. The loader shows a cached texture at once, or
 * downloads it in a coroutine and caches it. The cache is shared by the rows and keyed by engine
 * id and address.
 */
#include "leaderboard_rows.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "tc/engine.h"
#include "tc/http.h"
#include "tc/translations.h"
#include "tc/utf8.h"

namespace leaderboard {

namespace {
// Width of one character in ems, on the safe side for DejaVu Sans.
float charWidth(char32_t cp, bool bold) {
  // The result is in ems, so it scales with the font size: "i" takes 0.38, "a" 0.68 and "M" 0.95,
  // each a tenth more in bold.
  float w;
  if (cp < 0x80) {
    static constexpr std::string_view kNarrow = "iljtfrI.,:;'!|() ";
    static constexpr std::string_view kWide = "mwMWQGOD@%";
    char c = static_cast<char>(cp);
    w = kNarrow.find(c) != std::string_view::npos ? 0.38f : kWide.find(c) != std::string_view::npos ? 0.95f : 0.68f;
  } else if (cp >= 0x1100 && (cp <= 0x115F || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
                              (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFF60) || cp >= 0x1F300)) {
    w = 1.05f;
  } else {
    w = 0.75f;
  }
  return bold ? w * 1.1f : w;
}

size_t nextChar(std::string_view s, size_t i, char32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xE2 >> 4 is 14, so three bytes, and the mask 0x7F >> 3 = 0x0F
  // keeps its four payload bits. The caller must pass an i inside the text.
  size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
  // A sequence cut off by the end of the text is shortened, so the loop below never reads past it.
  len = std::min(len, s.size() - i);
  cp = len == 1 ? b : (b & (0x7F >> len));
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return len;
}
}  // namespace

std::string fitText(std::string_view text, float widthUnits, int fontSize, bool bold) {
  // Width 270 at size 30 gives 9 ems. Thirteen "a" need 8.84 and fit whole; a fourteenth makes
  // 9.52, so the text is cut to twelve (8.16 plus 0.836 for the ellipsis).
  const float limit = widthUnits / static_cast<float>(fontSize);
  const float ellipsis = charWidth('.', bold) * 2.2f;
  float used = 0;
  size_t fitsWithEllipsis = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    size_t len = nextChar(text, i, cp);
    used += charWidth(cp, bold);
    // Overflow shows only here, so the cut goes back to the last character end that left room for
    // the ellipsis. If not even one character did, the result is the ellipsis alone.
    if (used > limit) return std::string(text.substr(0, fitsWithEllipsis)) + "…";
    i += len;
    if (used + ellipsis <= limit) fitsWithEllipsis = i;
  }
  return std::string(text);
}

int parseInt(std::string_view text) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be the number: "12a", an empty text and a value too large for int all give
  // 0.
  return ec == std::errc() && p == text.data() + text.size() ? v : 0;
}

namespace {
std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (true) {
    // Empty fields are kept, so "a;;b" gives three pieces and the callers can check the shape by
    // the count.
    size_t end = text.find(by, pos);
    out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}
}  // namespace

std::vector<ListedPlayer> parseListReply(const std::string& text) {
  // Ranks count the rows accepted so far, so a skipped line leaves no gap in the numbering.
  std::vector<ListedPlayer> rows;
  auto lines = split(text, '\n');
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    auto f = split(lines[i], ';');
    // A player has a name, an id and a score of digits; a line without them is no row.
    if (f.size() != 4 || f[0].empty() || f[3].empty() || f[2].empty() ||
        f[2].find_first_not_of("0123456789") != std::string::npos)
      continue;
    // The server's text, shown and answered as it stands: a broken byte becomes U+FFFD.
    rows.push_back({static_cast<int>(rows.size()) + 1, tc::validUtf8(f[0]), tc::validUtf8(f[1]), tc::validUtf8(f[3]),
                    parseInt(f[2])});
  }
  return rows;
}

std::optional<ListedPlayer> parseRankReply(const std::string& text) {
  auto f = split(text, ';');
  // The list's digit check is not made here: a rank or score that is no number becomes 0. The
  // reply carries no id, so that field stays empty.
  if (f.size() != 4) return std::nullopt;
  return ListedPlayer{parseInt(f[0]), tc::validUtf8(f[1]), tc::validUtf8(f[2]), "", parseInt(f[3])};
}

}  // namespace leaderboard

namespace {
// Rows of a list share a handful of pictures: each is downloaded once per engine.
std::map<std::pair<uint64_t, std::string>, std::shared_ptr<tc::Texture>>& pictureCache() {
  static std::map<std::pair<uint64_t, std::string>, std::shared_ptr<tc::Texture>> cache;
  return cache;
}

void showPicture(tc::Image* img, const std::shared_ptr<tc::Texture>& tex) {
  auto sprite = tc::Sprite::whole(tex);
  // The lower-left corner, at most 128 x 128.
  const float w = std::min<float>(128, static_cast<float>(tex->width()));
  // For a texture of 200 x 300 the rect becomes {0, 172, 128, 128}.
  const float h = std::min<float>(128, static_cast<float>(tex->height()));
  sprite->rect = {0, static_cast<float>(tex->height()) - h, w, h};
  sprite->pivot = {0, 0};
  img->sprite = sprite;
  img->color = tc::Color::white();
}
}  // namespace

void loadAvatar(tc::GameObject& row, tc::Image* target, const std::string& url) {
  if (url.empty()) return;
  auto* loader = row.getComponent<AvatarLoader>();
  if (!loader) loader = row.addComponent<AvatarLoader>();
  loader->load(target, url);
}

void AvatarLoader::load(tc::Image* target, const std::string& url) {
  target_ = target;
  // The word "Null" also counts as no address; the image then keeps the picture it has.
  if (url.empty() || url == "Null" || !target) return;
  auto& cache = pictureCache();
  auto it = cache.find({engine().id(), url});
  if (it != cache.end()) return showPicture(target, it->second);
  startCoroutine(download(url));
}

// The address is taken by value because the coroutine runs on after load() has returned.
tc::Task AvatarLoader::download(std::string url) {
  auto www = engine().http().get(url, 10000);
  while (!www->isDone()) co_await tc::wait::seconds(0.1f);
  // The target is tested again because it may have gone during the wait.
  if (!www->succeeded() || www->response.empty() || !target_) co_return;
  std::vector<uint8_t> bytes(www->response.begin(), www->response.end());
  int w = 0, h = 0;
  if (!tc::readPngSize(bytes, w, h)) co_return;  // not a picture: the row keeps its default one
  auto tex = tc::Texture::fromEncoded(std::move(bytes));
  // Stored only after a good download, so a failed address is tried again at the next load.
  pictureCache()[{engine().id(), url}] = tex;
  showPicture(target_.get(), tex);
}

void NFriendPanel::SetData(int r, const std::string& n, int s, const std::string& urlAvatar) {
  if (rank) rank->text = tc::formatCount(r);
  // The estimate uses the label's own font size and weight, so these must be set before SetData.
  if (name) name->text = leaderboard::fitText(n, nameWidth, name->fontSize, name->bold);
  if (score) score->text = tc::formatCount(s);
  loadAvatar(*gameObject(), avatar.get(), urlAvatar);
}

void NFriendPanel::Tint() {
  if (background) background->color = leaderboard::kOwnRow;
}

void NFriendPanelTop::SetProved(bool proved) {
  if (provedTick) provedTick->gameObject()->setActive(proved);
}

// The rank label is not touched here; the caller fills it.
void NFriendPanelTop::SetData(const std::string& n, int s, const std::string& urlAvatar) {
  if (name) name->text = leaderboard::fitText(n, nameWidth, name->fontSize, name->bold);
  if (score) score->text = tc::formatCount(s);
  loadAvatar(*gameObject(), avatar.get(), urlAvatar);
}
