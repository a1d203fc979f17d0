#pragma once
// Reminders to come back after a day, a week, two weeks and a month, scheduled when the map
// starts and at most once a day (the settings key "Nnofi" holds when to do it again).
#include <memory>
#include <string>

#include "reminder_scheduler.h"
#include "tc/object.h"

namespace tc {
class Engine;
}

// Holds the engine's reminder scheduler, kept across scene loads.
class ReminderService : public tc::Component {
 public:
  static tc::Ref<ReminderService> instance;
  static ReminderService* of(tc::Engine& engine);
  std::unique_ptr<reminders::ReminderScheduler> scheduler;
  // The settings key of the reminders switch (int 1 or 0, absent: on).
  static constexpr const char* kRemindersKey = "reminders_on";

  void awake() override;
  void onDestroy() override;

  // Makes the holder with this scheduler unless the engine has one.
  static ReminderService* install(tc::Engine& engine, std::unique_ptr<reminders::ReminderScheduler> scheduler);
};

class NNofi : public tc::Component {
 public:
  std::string title = "Your toys miss you!";
  std::string msg = "New puzzles are waiting. Come back for a quick level!";
  int nextMin = 1440;
  static constexpr int nextWeek = 10080;
  static constexpr int nextTwoWeek = 20160;
  static constexpr int nextMonth = 43200;

  void start() override;
  // One reminder with id `nextMin`, due that many minutes from now.
  static void ScheduleCustom(const std::string& title, const std::string& msg, int nextMin);
};
