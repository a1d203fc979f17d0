/*
 * Checks in what order and on which frame a sequencer runs its queued commands. Each command has a
 * delay, a priority and optionally a lock; the lowest priority value goes first and equal values
 * keep their order of arrival. A default sequencer starts with the first Add, while one built with
 * true as its third argument waits for Resolve(). Delays run on timers of the Game time space, so
 * frames drive the queue and a pause holds it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core_kit/ox_sequencer.h"
#include "core_kit/ox_time.h"
#include "kit_fixture.h"

using kit_test::frames;
using Log = std::vector<std::string>;

namespace {

// An eighth of a second is exact in binary, so a delay of 0.25 is exactly two steps and the frame
// counts below don't hang on rounding.
constexpr float kDt = 0.125f;

// The log is captured by reference and has to outlive the delegate; the text is copied because
// callers pass temporaries.
Ox::VoidDelegate note(Log& log, const std::string& what) {
  return Ox::VoidDelegate::from([&log, what] { log.push_back(what); });
}

}  // namespace

TEST(OxSequencerOrder, PriorityThenArrivalAndAZeroDelayChainRunsInOneCall) {
  tc::Engine e;
  Log log;
  OxSequencer seq("s", false, true);
  seq.Add(note(log, "2"), 0, 2);
  seq.Add(note(log, "1a"), 0, 1);
  seq.Add(note(log, "1b"), 0, 1);
  // Adding sorts the queue at once, so the command added first, with priority 2, already sits last
  // before anything runs.
  ASSERT_EQ(seq.commandList.size(), 3u);
  EXPECT_EQ(seq.commandList[0]->priority, 1);
  EXPECT_EQ(seq.commandList[2]->priority, 2);
  EXPECT_TRUE(log.empty());
  // With no delays the whole chain runs inside this call and no frame is needed.
  seq.Resolve();
  EXPECT_EQ(log, (Log{"1a", "1b", "2"}));
  EXPECT_EQ(seq.state, OxSequencer::State::Ready);
  EXPECT_EQ(seq.CurrentCommand(), nullptr);
}

TEST(OxSequencerOrder, CommandsAddedDuringACallbackQueueBehindIt) {
  tc::Engine e;
  Log log;
  OxSequencer seq;
  auto first = std::make_shared<OxSequenceCommand>(Ox::VoidDelegate::from([&] {
    log.push_back("first");
    seq.Add(note(log, "urgent add"), 0, 0);  // a lower value than the running command's
    seq.Add(note(log, "late add"), 0, 9);
    // Insert() places its command directly behind the running one, so it overtakes both earlier
    // additions. Those follow by priority, 0 before 9.
    seq.Insert(Ox::SeqComDelegate::from([&](OxSequenceCommand*) { log.push_back("insert"); }), 0, false);
  }));
  // The priority is set before Add(), which places the command and, on this sequencer, runs it and
  // all it queues before returning.
  first->priority = 5;
  seq.Add(first);
  EXPECT_EQ(log, (Log{"first", "insert", "urgent add", "late add"}));
}

TEST(OxSequencerTiming, EachCommandWaitsItsOwnDelayFromReachingTheFront) {
  tc::Engine e;
  Log log;
  std::vector<int> at;
  int frame = 0;
  OxSequencer seq;
  auto mark = [&](const std::string& n) {
    return Ox::VoidDelegate::from([&, n] {
      log.push_back(n);
      at.push_back(frame);
    });
  };
  seq.Add(mark("a"), 0.25f, 1);
  seq.Add(mark("b"), 0, 1);
  seq.Add(mark("c"), 0.5f, 1);
  // The loop counter is the variable the callbacks read, so each one records the frame in which it
  // ran.
  for (frame = 1; frame <= 12; ++frame) e.frame(kDt);
  EXPECT_EQ(log, (Log{"a", "b", "c"}));
  // a: two advances after the pass that first sees its timer; b at once; c four advances later
  // (its re-registered timer is the same entry, so it advances from the next pass).
  EXPECT_EQ(at, (std::vector<int>{3, 3, 7}));
}

TEST(OxSequencerTiming, APausedGameHoldsTheQueue) {
  tc::Engine e;
  Log log;
  OxSequencer seq;
  seq.Add(note(log, "a"), 0.25f, 1);
  OxTime::Pause(TimeSpaceType::Game);
  frames(e, 20, kDt);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(seq.state, OxSequencer::State::Resolving);
  OxTime::Resume(TimeSpaceType::Game);
  // Two steps are enough here, where the test above needed three: the paused frames already used
  // up the pass that first sees the timer.
  frames(e, 2, kDt);
  EXPECT_EQ(log, (Log{"a"}));
}

TEST(OxSequencerLocks, ALockHoldsTheQueueUntilUnlocked) {
  struct Case {
    const char* what;
    bool more;          // another command behind the lock
    bool unlockInside;  // the lock's own callback unlocks at once
  };
  const Case cases[] = {
      {"last in the queue", false, false},
      {"with one behind", true, false},
      {"unlocked from its own callback", true, true},
  };
  for (const auto& c : cases) {
    tc::Engine e;
    Log log;
    // Queued first and started together, so the lock does not run while it is alone.
    OxSequencer seq("s", false, true);
    std::shared_ptr<OxSequenceCommand> lock = seq.Add(Ox::SeqComDelegate::from([&](OxSequenceCommand* self) {
                                                        log.push_back("lock");
                                                        if (c.unlockInside) self->Unlock();
                                                      }),
                                                      0, true, 1);
    if (!c.more) {
      seq.Resolve();
      // A lock with nothing behind it holds nothing up, so the sequencer is ready again, and
      // unlocking it afterwards changes nothing.
      EXPECT_EQ(seq.state, OxSequencer::State::Ready) << c.what;
      lock->Unlock();
      EXPECT_EQ(seq.state, OxSequencer::State::Ready) << c.what;
      EXPECT_EQ(log, (Log{"lock"})) << c.what;
      continue;
    }
    seq.Add(note(log, "next"), 0.25f, 1);
    seq.Resolve();
    // Ten steps are 1.25 s, far more than the 0.25 s delay of the next command. It still must not
    // run, because its delay starts at the unlock.
    frames(e, 10, kDt);
    if (c.unlockInside) {
      EXPECT_EQ(log, (Log{"lock", "next"})) << c.what;
      continue;
    }
    EXPECT_EQ(log, (Log{"lock"})) << c.what;
    EXPECT_EQ(seq.state, OxSequencer::State::Locked) << c.what;
    lock->Unlock();
    // A second call must not skip ahead or restart the delay of the command that is now waiting.
    lock->Unlock();  // only the first call counts
    EXPECT_EQ(seq.state, OxSequencer::State::Resolving) << c.what;
    frames(e, 2, kDt);
    EXPECT_EQ(log, (Log{"lock"})) << c.what;  // the next one waits its own delay
    frames(e, 1, kDt);
    EXPECT_EQ(log, (Log{"lock", "next"})) << c.what;
  }
}

TEST(OxSequencerLocks, ClearDropsThePendingCommandAndInjectAtPlacesByIndex) {
  tc::Engine e;
  Log log;
  {
    OxSequencer seq;
    seq.Add(note(log, "dropped"), 0.25f, 1);
    // Clearing has to remove the running timer as well as the queue, or the dropped command would
    // still fire.
    seq.Clear();
    frames(e, 10, kDt);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(OxTime::Singleton().timeDictionary.size(), 0u);
  }
  OxSequencer seq("s", false, true);
  seq.Add(note(log, "a"), 0, 1);
  seq.Add(note(log, "b"), 0, 1);
  // Index 1 puts the command between a and b, whatever priorities they have.
  seq.InjectAt(std::make_shared<OxSequenceCommand>(note(log, "injected")), 1);
  seq.Resolve();
  EXPECT_EQ(log, (Log{"a", "injected", "b"}));
  // A sequencer that goes away takes its pending timer with it.
  {
    OxSequencer gone;
    gone.Add(note(log, "never"), 0.25f, 1);
  }
  // Ten steps go well past the 0.25 s delay. If the destructor had left the timer behind, "never"
  // would now be the last entry.
  frames(e, 10, kDt);
  EXPECT_EQ(log.back(), "b");
}
