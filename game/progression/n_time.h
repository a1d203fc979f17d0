#pragma once
// Seconds as the countdowns show them, in the game's fixed set of formats ("#00:00:00",
// "0:00.0", ...). A format outside the set gives "error".
#include <string>

class NTime {
 public:
  static std::string FloatToTime(double toConvert, const std::string& format);
};
