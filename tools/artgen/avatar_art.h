#pragma once

#include "art_writer.h"

namespace artgen {

// The players' pictures: twelve toy-animal faces on coloured discs, 128 x 128, written as
// "avatars/0" ... "avatars/11". The game shows them in the sign-in screen and the leaderboard
// server hands them out to every player's lists.
class AvatarArt {
 public:
  static constexpr int kCount = 12;
  static constexpr int kSize = 128;
  static void writeAll(ArtWriter& out);
  // The leaderboard button's picture, "UI/trophy".
  static void writeTrophy(ArtWriter& out);
};

}  // namespace artgen
