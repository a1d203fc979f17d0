#pragma once
// The rows of the lists: rank, name, score and the picture loaded from the player's avatar
// address. Names too long for their box end in an ellipsis.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tc/coroutine.h"
#include "tc/object.h"
#include "tc/ui.h"

namespace leaderboard {
// Own-row tint.
inline constexpr tc::Color kOwnRow = tc::Color::rgba8(109, 255, 98, 255);
// The text cut to what fits `widthUnits` at `fontSize` (estimated conservatively per
// character: wide scripts count double), with "…" at the end when something was cut.
std::string fitText(std::string_view text, float widthUnits, int fontSize, bool bold = false);
// Whole number or 0; list text from the server is never trusted to parse.
int parseInt(std::string_view text);

// A player as a list or rank reply gives it.
struct ListedPlayer {
  int rank = 0;
  std::string name, avatar, id;
  int score = 0;
};
// A world or friends list: one "name;avatar;score;id" per line, each ended by a line feed, ranked
// in order; a line of another shape is skipped, and the piece after the last line feed is none.
std::vector<ListedPlayer> parseListReply(const std::string& text);
// The player's rank line "rank;name;avatar;score"; empty when the reply is not one.
std::optional<ListedPlayer> parseRankReply(const std::string& text);
}  // namespace leaderboard

// Loads a picture by address into an image, checking every 0.1 s until the download ends.
class AvatarLoader : public tc::Component {
 public:
  void load(tc::Image* target, const std::string& url);

 private:
  tc::Task download(std::string url);
  tc::Ref<tc::Image> target_;
};

// Starts loading the picture at `url` into `target`, a picture of `row`.
void loadAvatar(tc::GameObject& row, tc::Image* target, const std::string& url);

class NFriendPanel : public tc::Component {
 public:
  tc::Ref<tc::Text> rank, name, score;
  tc::Ref<tc::Image> avatar;
  tc::Ref<tc::Image> background;  // tinted for the player's own row
  float nameWidth = 300;
  void SetData(int rank, const std::string& name, int score, const std::string& urlAvatar);
  void Tint();
};

class NFriendPanelTop : public tc::Component {
 public:
  tc::Ref<tc::Text> rank, name, score;
  tc::Ref<tc::Image> avatar;
  tc::Ref<tc::Image> outline;
  tc::Ref<tc::Text> provedTick;  // shown beside a score the server proved by replaying its game
  float nameWidth = 120;
  void SetData(const std::string& name, int score, const std::string& urlAvatar);
  void SetProved(bool proved);
};
