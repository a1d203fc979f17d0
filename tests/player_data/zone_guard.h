#pragma once
// Pins the process time zone for one test, so local dates do not depend on the machine.
#include <cstdlib>
#include <ctime>
#include <string>

struct ZoneGuard {
  std::string old;
  bool had = false;
  explicit ZoneGuard(const char* tz) {
    if (const char* o = std::getenv("TZ")) {
      had = true;
      old = o;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had)
      setenv("TZ", old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;
};
