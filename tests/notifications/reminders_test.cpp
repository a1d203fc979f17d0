/*
 * Checks when reminders are planned, how they are stored and what reaches the desktop. The first
 * tests start NNofi on a pinned clock against a fake scheduler that records its calls. The next
 * ones drive the systemd scheduler with a command runner passed in by the test, and read back the
 * unit files it writes. The last ones cover the file scheduler used when systemd does not answer,
 * a damaged record, and the list the game driver reports. Reminder ids in the planned set are
 * their delays in minutes, while due times are Unix milliseconds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "date_time.h"
#include "fake_reminder_scheduler.h"
#include "file_reminder_scheduler.h"
#include "game_session.h"
#include "n_nofi.h"
#include "settings_codec.h"
#include "systemd_reminder_scheduler.h"
#include "tc/engine.h"
#include "tc/log.h"

using reminders::FakeReminderScheduler;
using reminders::Reminder;

namespace {

// 24 * 60 * 60 * 1000 milliseconds.
constexpr int64_t kDayMs = 86'400'000;

std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// An engine with a pinned clock and a fake scheduler. The service takes ownership of the fake, and
// the raw pointer only borrows it to read the recorded calls, so it must not be deleted here.
struct Game {
  tc::Engine engine;
  FakeReminderScheduler* fake = nullptr;
  explicit Game(int64_t nowMs) {
    engine.clock().pin(nowMs);
    auto f = std::make_unique<FakeReminderScheduler>();
    // Taken before the move, after which f is empty.
    fake = f.get();
    ReminderService::install(engine, std::move(f));
  }
  // The map starting: one NNofi, started.
  void mapStarts() {
    // Each call adds another NNofi to the same engine, so a second call acts as a later visit to
    // the map with the settings kept.
    engine.createObject("NNofi")->addComponent<NNofi>();
    engine.frame(1.0f / 60);
  }
};

}  // namespace

TEST(Reminders, FirstStartSchedulesFourAtMostOnceADayAndTwoDaysLaterAgain) {
  Game g(kEvening);
  g.mapStarts();
  EXPECT_EQ(g.fake->calls, (std::vector<std::string>{"cancel 10080", "cancel 20160", "cancel 43200", "schedule 1440",
                                                     "schedule 10080", "schedule 20160", "schedule 43200"}));
  const auto list = g.fake->scheduled();
  ASSERT_EQ(list.size(), 4u);
  // One, seven, fourteen and thirty days. For the first, 1440 * 60,000 = 86,400,000 ms, exactly
  // kDayMs.
  const int64_t minutes[4] = {1440, 10080, 20160, 43200};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(list[k].id, minutes[k]);
    EXPECT_EQ(list[k].dueUnixMs, kEvening + minutes[k] * 60'000);
    EXPECT_FALSE(list[k].title.empty());
    EXPECT_FALSE(list[k].text.empty());
  }
  // "Nnofi" holds the moment a day later.
  const auto next = progression::getPackedTime(g.engine.settings(), "Nnofi");
  // Ticks are 100 ns long, so a millisecond holds 10,000 of them.
  EXPECT_EQ(next.ticks - progression::nowLocalTicks(g.engine.clock()), kDayMs * 10'000);

  // Within that day: nothing.
  g.fake->calls.clear();
  // One minute short of the day. The later step of a day and one minute makes up for it, so the
  // third start falls exactly two days after the first.
  g.engine.clock().advanceMs(kDayMs - 60'000);
  g.mapStarts();
  EXPECT_TRUE(g.fake->calls.empty());

  // Two days after the first start: the longer ones cancelled, all four scheduled again.
  g.engine.clock().advanceMs(kDayMs + 60'000);
  g.mapStarts();
  EXPECT_EQ(g.fake->calls, (std::vector<std::string>{"cancel 10080", "cancel 20160", "cancel 43200", "schedule 1440",
                                                     "schedule 10080", "schedule 20160", "schedule 43200"}));
  EXPECT_EQ(g.fake->scheduled()[0].dueUnixMs, kEvening + 2 * kDayMs + 1440 * 60'000);
}

TEST(Reminders, SwitchedOffNothingStaysScheduled) {
  Game g(kEvening);
  g.mapStarts();
  g.engine.settings().setInt(ReminderService::kRemindersKey, 0);
  g.mapStarts();
  EXPECT_TRUE(g.fake->scheduled().empty());
  // On again: the next start schedules at once.
  g.engine.settings().setInt(ReminderService::kRemindersKey, 1);
  // The clock has not moved since the first start, so this passes only if switching off also ends
  // the once-a-day wait.
  g.mapStarts();
  EXPECT_EQ(g.fake->scheduled().size(), 4u);
}

// The desktop scheduler in a private unit folder, with the commands written down instead of run.
TEST(Reminders, SystemdTimersAreMadeAndRemovedByIdInTheirUnitFolder) {
  TempDataDir dir;
  const auto units = dir.path / "units";
  std::vector<std::vector<std::string>> commands;
  reminders::SystemdReminderScheduler s(units, dir.path / "reminders.json", [&](const std::vector<std::string>& argv) {
    commands.push_back(argv);
    // Zero stands for a command that succeeded.
    return 0;
  });
  s.schedule({1440, kEvening + kDayMs, "Your toys miss you!", "Come back for a quick level."});
  s.schedule({10080, kEvening + 7 * kDayMs, "A week already?", "New puzzles wait."});
  ASSERT_TRUE(std::filesystem::exists(s.timerFile(1440)));
  ASSERT_TRUE(std::filesystem::exists(s.serviceFile(10080)));
  const std::string timer = readAll(s.timerFile(1440));
  // The due time is written in UTC, so the expected text does not depend on the time zone of the
  // machine.
  EXPECT_NE(timer.find("OnCalendar=2026-12-12 20:00:00 UTC\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("Persistent=true\n"), std::string::npos);
  EXPECT_NE(timer.find("Unit=tumblecrate-reminder-1440.service\n"), std::string::npos);
  const std::string service = readAll(s.serviceFile(1440));
  EXPECT_NE(service.find("ExecStart=/usr/bin/notify-send --app-name=Tumblecrate --icon=tumblecrate --urgency=low -- "
                         "\"Your toys miss you!\" \"Come back for a quick level.\"\n"),
            std::string::npos)
      << service;
  const std::vector<std::string> enable = {"systemctl", "--user", "enable", "--now", "tumblecrate-reminder-1440.timer"};
  // Searched for anywhere in the list, as other commands may surround it.
  EXPECT_NE(std::find(commands.begin(), commands.end(), enable), commands.end());
  EXPECT_EQ(s.scheduled().size(), 2u);

  commands.clear();
  s.cancel(1440);
  EXPECT_FALSE(std::filesystem::exists(s.timerFile(1440)));
  EXPECT_FALSE(std::filesystem::exists(s.serviceFile(1440)));
  EXPECT_TRUE(std::filesystem::exists(s.timerFile(10080)));
  // Cancelling begins with disabling the timer and ends with the reload that makes systemd notice
  // the removed files.
  EXPECT_EQ(commands.front(),
            (std::vector<std::string>{"systemctl", "--user", "disable", "--now", "tumblecrate-reminder-1440.timer"}));
  EXPECT_EQ(commands.back(), (std::vector<std::string>{"systemctl", "--user", "daemon-reload"}));
  ASSERT_EQ(s.scheduled().size(), 1u);
  EXPECT_EQ(s.scheduled()[0].id, 10080);

  // A second scheduler on the same folder and record sees what the first left (a restart).
  reminders::SystemdReminderScheduler again(units, dir.path / "reminders.json", [](const auto&) { return 0; });
  ASSERT_EQ(again.scheduled().size(), 1u);
  EXPECT_EQ(again.scheduled()[0].title, "A week already?");
}

// Whatever the text holds, notify-send gets it as written and systemd expands nothing in it.
TEST(Reminders, ReminderTextReachesNotifySendExactlyAsWritten) {
  struct Case {
    std::string title, text, execArgs, description;
  };
  // A percent sign starts a specifier in unit files, so it is doubled in both places; a dollar
  // sign is expanded only in ExecStart and is doubled only there. Quotes and backslashes are
  // escaped inside the quoted arguments but stay plain in the description, and a line break
  // becomes \n in one and a space in the other. The title starting with -n shows why "--" must
  // come before the texts: without it notify-send would read an option.
  const Case cases[] = {
      {"100% fun", "Costs $0", R"("100%% fun" "Costs $$0")", "100%% fun"},
      {R"(Say "hi")", R"(back\slash)", R"("Say \"hi\"" "back\\slash")", R"(Say "hi")"},
      {"-n two\nlines", "tab\there", R"("-n two\nlines" "tabhere")", "-n two lines"},
  };
  for (const Case& c : cases) {
    const Reminder r{7, 0, c.title, c.text};
    const std::string service = reminders::SystemdReminderScheduler::serviceUnit(r, "/usr/games/tumblecrate");
    EXPECT_NE(service.find("-- " + c.execArgs + "\n"), std::string::npos) << service;
    EXPECT_NE(service.find("Description=Tumblecrate reminder: " + c.description + "\n"), std::string::npos) << service;
    // A raw line break let through from the text would raise the count and could start a key of
    // its own.
    EXPECT_EQ(std::count(service.begin(), service.end(), '\n'), 7) << "one line per key: " << service;
  }
}

// The units sit in the player's home, out of reach of the package's removal: once the game that
// wrote them is gone, systemd starts neither the timer nor its notify-send.
TEST(Reminders, TimersDoNothingOnceTheGameIsGone) {
  TempDataDir dir;
  // The space and the percent sign test the escaping of the path.
  const auto game = dir.path / "bin dir" / "tumble%crate";
  std::filesystem::create_directories(game.parent_path());
  std::ofstream(game) << "#!/bin/sh\n";
  // The condition asks for an executable file, so existing is not enough.
  std::filesystem::permissions(game, std::filesystem::perms::owner_all);
  reminders::SystemdReminderScheduler s(
      dir.path / "units", dir.path / "reminders.json", [](const std::vector<std::string>&) { return 0; }, game);
  s.schedule({1440, kEvening + kDayMs, "Your toys miss you!", "Come back for a quick level."});
  // Only the percent sign is doubled. The space needs no quotes, because the value runs to the end
  // of the line.
  const std::string condition = "ConditionFileIsExecutable=" + dir.path.string() + "/bin dir/tumble%%crate\n";
  for (const auto& unit : {s.timerFile(1440), s.serviceFile(1440)}) {
    const std::string text = readAll(unit);
    EXPECT_NE(text.find("[Unit]\nDescription=Tumblecrate reminder: Your toys miss you!\n" + condition),
              std::string::npos)
        << text;
  }
  // What systemd makes of them, where its tools are installed.
  if (std::system("command -v systemd-analyze >/dev/null 2>&1") == 0) {
    const std::string units = "'" + s.timerFile(1440).string() + "' '" + s.serviceFile(1440).string() + "'";
    EXPECT_EQ(std::system(("systemd-analyze verify --man=no " + units + " >/dev/null 2>&1").c_str()), 0);
    // The trailing line break is cut off, and the quotes keep the path with its space one
    // argument.
    const std::string check =
        "systemd-analyze condition '" + condition.substr(0, condition.size() - 1) + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << "the game is there";
    std::filesystem::remove(game);
    EXPECT_NE(std::system(check.c_str()), 0) << "the game is gone";
  }
  // A path systemd could not hold as written leaves the check out rather than break the unit.
  const Reminder r{7, 0, "T", "M"};
  // A line break would split the condition over two lines, and a relative path is not one the
  // condition accepts.
  EXPECT_EQ(reminders::SystemdReminderScheduler::serviceUnit(r, "/odd\npath").find("Condition"), std::string::npos);
  EXPECT_EQ(reminders::SystemdReminderScheduler::timerUnit(r, "relative/tumblecrate").find("Condition"),
            std::string::npos);
}

TEST(Reminders, WithoutAUserServiceManagerTheScheduleIsKeptInTheDataFolder) {
  TempDataDir dir;
  tc::LogCapture log;
  std::vector<std::vector<std::string>> commands;
  auto s = reminders::makeDesktopScheduler(dir.path, dir.path / "units", [&](const std::vector<std::string>& argv) {
    commands.push_back(argv);
    return 1;  // "Failed to connect to bus"
  });
  EXPECT_EQ(s->name(), "file");
  EXPECT_TRUE(log.contains("no user service manager answers"));
  // The probe is the only command run; after its failure nothing more is asked of systemctl.
  EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"systemctl", "--user", "show-environment"}}));
  s->schedule({1440, kEvening + kDayMs, "T", "M"});
  EXPECT_FALSE(std::filesystem::exists(dir.path / "units"));
  // Read by a new scheduler, so the comparison covers what was written to disk and not just what
  // is in memory.
  reminders::FileReminderScheduler reread(dir.path / "reminders.json");
  EXPECT_EQ(reread.scheduled(), s->scheduled());

  // A manager that answers gets the timers.
  auto t = reminders::makeDesktopScheduler(dir.path, dir.path / "units", [](const auto&) { return 0; });
  EXPECT_EQ(t->name(), "systemd");
}

TEST(Reminders, ABrokenReminderFileIsReportedAndReplaced) {
  // Text that is no JSON, a list whose id has the wrong type, and a single object where a list is
  // expected.
  for (const char* text : {"not json", R"([{"id":"x"}])", R"({"id":1})"}) {
    TempDataDir dir;
    const auto file = dir.path / "reminders.json";
    std::ofstream(file) << text;
    tc::LogCapture log;
    reminders::FileReminderScheduler s(file);
    EXPECT_TRUE(s.scheduled().empty()) << text;
    EXPECT_TRUE(log.contains("is not a reminder list")) << text;
    // The unreadable text is kept under another name, so the new record does not destroy it.
    EXPECT_EQ(readAll(dir.path / "reminders.json.broken-1"), text);
    s.schedule({1440, 5, "T", "M"});
    EXPECT_EQ(reminders::FileReminderScheduler(file).scheduled().size(), 1u);
  }
}

TEST(Reminders, TheDriverListsTheRemindersTheMapScheduled) {
  TempDataDir dir;
  {
    // The inner scope ends the first session before the second opens the same folder.
    GameSession g(dir.path);
    auto a = g.must(R"({"cmd":"notifications"})");
    EXPECT_EQ(a["scheduler"], "file");
    ASSERT_EQ(a["reminders"].size(), 4u);
    EXPECT_EQ(a["reminders"][0]["id"], 1440);
    EXPECT_EQ(a["reminders"][0]["due"], kEvening + kDayMs);
    EXPECT_EQ(a["reminders"][3]["id"], 43200);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path / "reminders.json"));
  // A restart the same evening keeps them and schedules nothing new.
  GameSession again(dir.path, kEvening + 3'600'000);
  auto a = again.must(R"({"cmd":"notifications"})");
  ASSERT_EQ(a["reminders"].size(), 4u);
  EXPECT_EQ(a["reminders"][0]["due"], kEvening + kDayMs);
}
