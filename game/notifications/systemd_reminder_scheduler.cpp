/*
 * Hands reminders to the user's systemd: each one becomes a service unit that runs notify-send and
 * a timer unit that starts it at the due time. Both scheduling and cancelling update the record
 * first and then the unit files, with systemctl calls to make systemd follow. makeDesktopScheduler
 * chooses this way only when the user's service manager answers, and otherwise falls back to the
 * file scheduler.
 */
#include "systemd_reminder_scheduler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "tc/files.h"
#include "tc/log.h"

extern char** environ;

namespace reminders {

namespace {

// systemd expands %-specifiers in every unit value and $-variables in command lines.
std::string escapeSpecifiers(const std::string& s) {
  // "50% off" becomes "50%% off", which systemd turns back into a single percent sign.
  std::string out;
  for (char c : s) {
    if (c == '%')
      out += "%%";
    else
      out += c;
  }
  return out;
}

// A line break in a title would end the Description line and let the rest be read as another unit
// setting, so control characters become spaces. The unsigned cast keeps UTF-8 bytes from 0x80 up,
// which a signed char would make negative and so below 0x20.
std::string oneLine(const std::string& s) {
  std::string out;
  for (char c : s) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  return out;
}

// One double-quoted argument of ExecStart: the text reaches notify-send exactly as written.
std::string quotedArgument(const std::string& s) {
  std::string out = "\"";
  // For example, Win $5 "now" comes out as "Win $$5 \"now\"". A line break survives as an escape,
  // while other control characters are dropped by the default case.
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '$':
        out += "$$";
        break;
      case '%':
        out += "%%";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    }
  }
  return out + "\"";
}

// "ConditionFileIsExecutable=PATH\n", or "" when the path can not stand in a unit file as written.
std::string presenceCondition(const std::filesystem::path& program) {
  const std::string p = program.string();
  // An empty or relative path yields no condition at all, so the unit then runs without checking
  // for the program.
  if (p.empty() || p[0] != '/') return "";
  for (char c : p)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return "";
  // systemd skips a unit whose condition fails, so no reminder appears once the program has been
  // removed.
  return "ConditionFileIsExecutable=" + escapeSpecifiers(p) + "\n";
}

}  // namespace

std::filesystem::path runningProgram() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A failed read gives an empty path, which presenceCondition turns into no condition.
  return ec ? std::filesystem::path() : exe;
}

CommandRunner processRunner() {
  return [](const std::vector<std::string>& argv) -> int {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    // posix_spawnp wants non-const pointers. They point into argv's strings, which outlive the
    // call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets no input from the game's terminal and prints nothing to it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself and does not report through errno.
    if (rc != 0) return -1;
    int status = 0;
    // Blocks until the child ends. A signal can interrupt the wait, so EINTR tries again; giving
    // up there would leave the child unreaped.
    while (waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return -1;
    // A child killed by a signal has no exit code and counts as -1, a failure like any other
    // nonzero result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
}

std::filesystem::path userUnitFolder() {
  // A variable set to nothing is treated as unset, here and for HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "systemd/user";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".config/systemd/user";
}

SystemdReminderScheduler::SystemdReminderScheduler(std::filesystem::path unitFolder, std::filesystem::path recordFile,
                                                   CommandRunner run, std::filesystem::path program)
    : folder_(std::move(unitFolder)),
      record_(std::move(recordFile)),
      run_(std::move(run)),
      program_(std::move(program)) {}

std::filesystem::path SystemdReminderScheduler::timerFile(int id) const {
  return folder_ / (std::string(kUnitPrefix) + std::to_string(id) + ".timer");
}

std::filesystem::path SystemdReminderScheduler::serviceFile(int id) const {
  return folder_ / (std::string(kUnitPrefix) + std::to_string(id) + ".service");
}

std::string SystemdReminderScheduler::calendarTime(int64_t unixMs) {
  // Whole seconds only: 86400500 ms gives "1970-01-02 00:00:00 UTC". The UTC suffix has to go with
  // gmtime_r, because systemd reads a time without a zone as local.
  const std::time_t secs = static_cast<std::time_t>(unixMs / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

std::string SystemdReminderScheduler::timerUnit(const Reminder& r, const std::filesystem::path& program) {
  // Persistent=true makes systemd fire a reminder that fell due while the timer was inactive, for
  // instance with the machine off. WantedBy is what lets "enable" start the timer again at later
  // logins.
  return "[Unit]\nDescription=Tumblecrate reminder: " + escapeSpecifiers(oneLine(r.title)) + "\n" +
         presenceCondition(program) + "\n[Timer]\nOnCalendar=" + calendarTime(r.dueUnixMs) +
         "\nPersistent=true\nAccuracySec=1min\nUnit=" + kUnitPrefix + std::to_string(r.id) +
         ".service\n\n[Install]\nWantedBy=timers.target\n";
}

std::string SystemdReminderScheduler::serviceUnit(const Reminder& r, const std::filesystem::path& program) {
  // The "--" ends notify-send's options, so a title that begins with a dash is still shown as
  // text.
  return "[Unit]\nDescription=Tumblecrate reminder: " + escapeSpecifiers(oneLine(r.title)) + "\n" +
         presenceCondition(program) +
         "\n[Service]\nType=oneshot\nExecStart=/usr/bin/notify-send --app-name=Tumblecrate --icon=tumblecrate "
         "--urgency=low -- " +
         quotedArgument(r.title) + " " + quotedArgument(r.text) + "\n";
}

bool SystemdReminderScheduler::systemctl(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"systemctl", "--user"};
  argv.insert(argv.end(), args.begin(), args.end());
  // An empty runner counts as failure, and so does any exit code but 0.
  return run_ && run_(argv) == 0;
}

void SystemdReminderScheduler::schedule(const Reminder& reminder) {
  // Recorded before any unit is written, so the early return below does not lose the reminder.
  record_.schedule(reminder);
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::string timer = std::string(kUnitPrefix) + std::to_string(reminder.id) + ".timer";
  // The service comes first, and a failed write stops the timer from being written, so a new timer
  // does not name a service that was never saved.
  if (!tc::writeFileAtomic(serviceFile(reminder.id), serviceUnit(reminder, program_)) ||
      !tc::writeFileAtomic(timerFile(reminder.id), timerUnit(reminder, program_))) {
    tc::logWarning("Reminders: could not write the timer units in " + folder_.string());
    return;
  }
  // The reload must come first for systemd to see the new files. "enable" keeps the timer for
  // later sessions and "--now" also starts it in this one.
  if (!systemctl({"daemon-reload"}) || !systemctl({"enable", "--now", timer}))
    tc::logWarning("Reminders: systemctl did not start " + timer + "; it is kept in the reminder file");
}

void SystemdReminderScheduler::cancel(int id) {
  record_.cancel(id);
  const std::string timer = std::string(kUnitPrefix) + std::to_string(id) + ".timer";
  std::error_code ec;
  // Without a timer file there is nothing to disable, so cancelling an id that was never scheduled
  // runs no systemctl.
  if (!std::filesystem::exists(timerFile(id), ec)) return;
  // Disabled while its unit file still exists, then deleted, then reloaded so systemd forgets it.
  // The results are ignored, so the files are removed even if systemctl fails.
  systemctl({"disable", "--now", timer});
  std::filesystem::remove(timerFile(id), ec);
  std::filesystem::remove(serviceFile(id), ec);
  systemctl({"daemon-reload"});
}

std::unique_ptr<ReminderScheduler> makeDesktopScheduler(const std::filesystem::path& dataDir,
                                                        const std::filesystem::path& unitFolder, CommandRunner run) {
  const std::filesystem::path record =
      dataDir.empty() ? std::filesystem::path() : dataDir / FileReminderScheduler::kFileName;
  // A harmless query serves as the probe: it exits with 0 only if the user manager responds. An
  // empty runner skips the probe and takes the fallback.
  if (run && run({"systemctl", "--user", "show-environment"}) == 0)
    return std::make_unique<SystemdReminderScheduler>(unitFolder, record, std::move(run));
  tc::logLine("Reminders: no user service manager answers; the schedule is kept in " +
              (record.empty() ? std::string("memory") : record.string()));
  return std::make_unique<FileReminderScheduler>(record);
}

}  // namespace reminders
