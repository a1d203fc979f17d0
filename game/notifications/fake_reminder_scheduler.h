/*
 * Keeps reminders in a map keyed by id, so a repeated id replaces the earlier one, and adds a line
 * to a public list on each schedule or cancel for a test to compare.
 */
#pragma once
// Reminders in memory, with every call written down, for tests.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "reminder_scheduler.h"

namespace reminders {

class FakeReminderScheduler : public ReminderScheduler {
 public:
  std::string name() const override { return "fake"; }
  void schedule(const Reminder& r) override {
    calls.push_back("schedule " + std::to_string(r.id));
    list_[r.id] = r;
  }
  void cancel(int id) override {
    // Written down even when no such id is held.
    calls.push_back("cancel " + std::to_string(id));
    list_.erase(id);
  }
  std::vector<Reminder> scheduled() const override {
    std::vector<Reminder> out;
    for (auto& [id, r] : list_) out.push_back(r);
    return out;
  }
  std::vector<std::string> calls;

 private:
  std::map<int, Reminder> list_;
};

}  // namespace reminders
