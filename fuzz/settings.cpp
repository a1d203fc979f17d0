// The settings file: a damaged one is kept aside and defaults used, never a crash.
#include "tc/settings.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tc/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = fs::temp_directory_path() / ("tc-fuzz-settings-" + std::to_string(::getpid()));
  static tc::LogCapture quiet;
  quiet.clear();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "settings.json";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    tc::Settings settings(file);
    (void)settings.getInt("Coins", 0);
    (void)settings.getString("Name", "");
    settings.setInt("Coins", 1);
    settings.save();
  }
  tc::Settings again(file);
  if (again.getInt("Coins", 0) != 1) __builtin_trap();  // what was saved reads back
  return 0;
}
