// The player's own files besides the data file and the settings: the account file, the record
// of a change a crash cut short (which the start applies), and the reminders. The first byte picks
// which; the rest is the file. A damaged one is kept aside, never a crash, and a record never
// writes outside its folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "account_kit.h"
#include "file_reminder_scheduler.h"
#include "tc/change.h"
#include "tc/log.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tc::LogCapture quiet;
  quiet.clear();
  if (size == 0) return 0;
  static const fs::path root = fs::temp_directory_path() / ("tc-fuzz-files-" + std::to_string(::getpid()));
  const fs::path dir = root / "data";
  fs::remove_all(root);
  fs::create_directories(dir);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      if (auto a = AccountKit::parseAccount(text)) {
        // What reads, written as the kit writes it, reads back the same.
        std::ofstream(dir / AccountKit::kFileName, std::ios::binary) << text;
        AccountKit again(dir);
        if (!again.account() || again.account()->id != a->id || again.account()->token != a->token) std::abort();
      }
      break;
    case 1: {
      std::ofstream(dir / tc::kPendingChangeFile, std::ios::binary) << text;
      (void)tc::finishInterruptedChange(dir);
      // Whatever the record says, nothing lands beside the data folder.
      for (const auto& e : fs::directory_iterator(root))
        if (e.path() != dir) std::abort();
      break;
    }
    default: {
      std::ofstream(dir / "reminders.json", std::ios::binary) << text;
      reminders::FileReminderScheduler scheduler(dir / "reminders.json");
      (void)scheduler.scheduled();
      break;
    }
  }
  return 0;
}
