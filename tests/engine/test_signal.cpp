// Signals: listeners in the order they came, until their subscription goes; changes made
// while the signal is being raised take effect afterwards, and either side may go first.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tc/signal.h"

TEST(Signal, ListenersHearInOrderUntilTheirSubscriptionGoes) {
  tc::Signal<int> moved;
  std::vector<std::string> heard;
  tc::Subscription a = moved.subscribe([&](int n) { heard.push_back("a" + std::to_string(n)); });
  std::optional<tc::Subscription> b = moved.subscribe([&](int n) { heard.push_back("b" + std::to_string(n)); });
  moved(1);
  b.reset();
  moved(2);
  tc::Subscription c = std::move(a);  // moving keeps the listener
  moved(3);
  c.reset();
  moved(4);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
  EXPECT_EQ(moved.listenerCount(), 0u);
}

TEST(Signal, ChangesWhileRaisingWaitForTheNextTime) {
  tc::Signal<> fired;
  std::vector<std::string> heard;
  tc::Subscription late;
  tc::Subscription self;
  self = fired.subscribe([&] {
    heard.push_back("self");
    self.reset();  // drops itself while it runs
    late = fired.subscribe([&] { heard.push_back("late"); });
  });
  tc::Subscription other = fired.subscribe([&] { heard.push_back("other"); });
  fired();
  fired();
  EXPECT_EQ(heard, (std::vector<std::string>{"self", "other", "other", "late"}));
}

TEST(Signal, EitherSideMayGoFirst) {
  tc::Subscription kept;
  {
    auto signal = std::make_unique<tc::Signal<int>>();
    kept = signal->subscribe([](int) {});
  }
  kept.reset();  // the signal is gone: nothing to leave

  tc::Signal<int> signal;
  int calls = 0;
  {
    tc::Subscription s = signal.subscribe([&](int) { ++calls; });
  }
  signal(1);
  EXPECT_EQ(calls, 0);
}
