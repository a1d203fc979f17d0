#pragma once
// Local reminder notifications, whoever delivers them: scheduled by id for a moment ahead,
// cancelled by id. Scheduling an id that is already scheduled replaces it.
#include <cstdint>
#include <string>
#include <vector>

namespace reminders {

struct Reminder {
  int id = 0;
  int64_t dueUnixMs = 0;  // wall clock, UTC
  std::string title;
  std::string text;
  bool operator==(const Reminder&) const = default;
};

class ReminderScheduler {
 public:
  virtual ~ReminderScheduler() = default;
  virtual std::string name() const = 0;
  virtual void schedule(const Reminder& reminder) = 0;
  virtual void cancel(int id) = 0;
  // Ordered by id.
  virtual std::vector<Reminder> scheduled() const = 0;
};

}  // namespace reminders
