#pragma once
// Reminders on a Linux desktop: one systemd user timer per reminder, a persistent calendar timer
// that runs notify-send when it is due (a reminder missed while the machine was off shows at the
// next start). Units are written to the user's unit folder and started through systemctl; both
// the folder and the way commands run can be replaced, so tests never touch the real user's timers.
//
// The schedule is also kept in the data folder's reminder file; where no user service manager
// answers, that file is all there is (see makeDesktopScheduler).
//
// The units live in the player's home, where removing the game's package can not reach them, so
// they can not outlive the game: each names the program that wrote it, and systemd neither
// starts the timer nor runs its notify-send once that program is gone.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_reminder_scheduler.h"
#include "reminder_scheduler.h"

namespace reminders {

// Runs a program with its arguments (no shell) and returns its exit status; -1 when it could
// not be started.
using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;
CommandRunner processRunner();

// $XDG_CONFIG_HOME/systemd/user, or ~/.config/systemd/user.
std::filesystem::path userUnitFolder();

// The absolute path of the program running now; empty when the system does not say.
std::filesystem::path runningProgram();

class SystemdReminderScheduler : public ReminderScheduler {
 public:
  static constexpr const char* kUnitPrefix = "tumblecrate-reminder-";
  // program: the game whose presence the units check (default: the program running now).
  SystemdReminderScheduler(std::filesystem::path unitFolder, std::filesystem::path recordFile, CommandRunner run,
                           std::filesystem::path program = runningProgram());

  std::string name() const override { return "systemd"; }
  void schedule(const Reminder& reminder) override;
  void cancel(int id) override;
  std::vector<Reminder> scheduled() const override { return record_.scheduled(); }

  std::filesystem::path timerFile(int id) const;
  std::filesystem::path serviceFile(int id) const;
  // The unit texts written for a reminder; neither runs once `program` is gone (no check when
  // it is empty or not a path systemd can hold).
  static std::string timerUnit(const Reminder& r, const std::filesystem::path& program);
  static std::string serviceUnit(const Reminder& r, const std::filesystem::path& program);
  // "2026-12-25 20:00:00 UTC"
  static std::string calendarTime(int64_t unixMs);

 private:
  bool systemctl(const std::vector<std::string>& args);
  std::filesystem::path folder_;
  FileReminderScheduler record_;
  CommandRunner run_;
  std::filesystem::path program_;
};

// The systemd scheduler when a user service manager answers (systemctl --user show-environment),
// else the reminder file alone, with a log line; the player sees no error either way.
std::unique_ptr<ReminderScheduler> makeDesktopScheduler(const std::filesystem::path& dataDir,
                                                        const std::filesystem::path& unitFolder, CommandRunner run);

}  // namespace reminders
