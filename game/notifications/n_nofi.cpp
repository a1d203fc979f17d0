/*
 * Schedules the come-back reminders through the scheduler that ReminderService holds. NNofi::start
 * obeys the player's switch, does nothing until the stored time has passed, then replaces the
 * reminders and stores the next time. A reminder's id is its delay in minutes, which is how a
 * later start finds the ones to cancel.
 */
#include "n_nofi.h"

#include "date_time.h"
#include "settings_codec.h"
#include "settings_keys.h"
#include "tc/engine.h"
#include "tc/single_instance.h"
#include "tc/translations.h"

tc::Ref<ReminderService> ReminderService::instance;

ReminderService* ReminderService::of(tc::Engine& engine) {
  ReminderService* s = instance.get();
  // The static holder may belong to another engine, so the ids are compared before it is handed
  // out.
  return s && s->engine().id() == engine.id() ? s : nullptr;
}

void ReminderService::awake() { tc::claimSingleInstance(this, instance); }

void ReminderService::onDestroy() {
  if (instance.get() == this) instance.reset();
}

ReminderService* ReminderService::install(tc::Engine& engine, std::unique_ptr<reminders::ReminderScheduler> scheduler) {
  // When a holder exists, the scheduler passed in is dropped and the existing one stays in use.
  if (ReminderService* s = of(engine)) return s;
  auto* s = engine.createObject("Reminders")->addComponent<ReminderService>();
  s->scheduler = std::move(scheduler);
  return s;
}

void NNofi::ScheduleCustom(const std::string& title, const std::string& msg, int nextMin) {
  ReminderService* service = ReminderService::instance.get();
  if (!service || !service->scheduler) return;
  // Widened before multiplying: a month is 43200 * 60000 = 2592000000 ms, more than a 32-bit int
  // holds.
  const int64_t due = service->engine().clock().nowUnixMs() + static_cast<int64_t>(nextMin) * 60'000;
  service->scheduler->schedule({nextMin, due, title, msg});
}

void NNofi::start() {
  ReminderService* service = ReminderService::of(engine());
  if (!service || !service->scheduler) return;
  tc::Settings& s = engine().settings();
  // A missing key counts as switched on.
  if (s.hasKey(ReminderService::kRemindersKey) && s.getInt(ReminderService::kRemindersKey) == 0) {
    // Switched off: nothing stays scheduled, and switching on again schedules at the next start.
    for (int id : {nextMin, nextWeek, nextTwoWeek, nextMonth}) service->scheduler->cancel(id);
    s.deleteKey(SettingsKeys::nextNotifications);
    return;
  }
  const int64_t now = progression::nowLocalTicks(engine().clock());
  if (progression::getPackedTime(s, SettingsKeys::nextNotifications).ticks >= now) return;
  // The one-day reminder is due by now; the longer ones are replaced.
  service->scheduler->cancel(nextWeek);
  service->scheduler->cancel(nextTwoWeek);
  service->scheduler->cancel(nextMonth);
  for (int m : {nextMin, nextWeek, nextTwoWeek, nextMonth}) ScheduleCustom(tc::tr(title), tc::tr(msg), m);
  // Stored as local time, like the `now` it will be compared with. The default 1440 minutes puts
  // it 86400 seconds ahead.
  progression::setPackedTime(
      s, SettingsKeys::nextNotifications,
      {now + static_cast<int64_t>(nextMin) * 60 * progression::kTicksPerSecond, progression::TimeKind::Local});
  s.save();
}
