/*
 * Calls registered delegates as time passes in separate time spaces, each with its own scale and
 * pause flag. The static calls register and remove timers and blinkers in two dictionaries keyed
 * by callback; Update advances the spaces and then walks snapshot lists of those entries. A new
 * entry sets mustCalibrate and gets its first update after the next rebuild, while a removed one
 * is marked inactive at once and skipped. The single instance is made on first use, on a holder
 * object that survives scene loads.
 */
#include "core_kit/ox_time.h"

#include "core_kit/ox_kit_context.h"
#include "tc/engine.h"

namespace {
tc::Ref<OxTime> gInstance;
tc::Ref<tc::GameObject> gHolder;
}  // namespace

// --- entries

void TimerPair::Update(OxTime& time) {
  if (!isActive) return;
  if (!timeDelegate.alive()) {
    // Its object is gone: nothing will ever want this timer again.
    time.removeTimerNow(timeDelegate);
    return;
  }
  if (timeSpace->IsPaused) return;
  // Gap 0 means a call on each unpaused frame; these calls are not counted, so maxRepeatCount does
  // not end them.
  if (isFrameUpdate) {
    timeDelegate();
    return;
  }
  currentGapInSeconds += timeSpace->DeltaTime;
  // With a gap of 0.5 and steps of 0.2 the sum goes 0.2, 0.4, 0.6 and fires on the third frame; it
  // then restarts from 0, so the real period is 0.6.
  if (currentGapInSeconds < maxGapInSeconds) return;
  timeDelegate();
  currentGapInSeconds = 0;  // the overshoot of this frame is dropped
  ++currentRepeatCount;
  // Counted after the call, so a limit of 3 gives three calls, while a limit of 0 is never met and
  // the timer repeats until removed. The callback may already have removed it, hence the isActive
  // test.
  if (currentRepeatCount == maxRepeatCount && isActive) time.removeTimerNow(timeDelegate);
}

void FlashPair::Update(OxTime& time) {
  if (!isActive) return;
  if (!flashOn.alive()) {
    time.removeFlashNow(flashOn);
    return;
  }
  if (timeSpace->IsPaused) return;
  // The gap is the length of one phase, so a full on and off takes two gaps.
  currentGapInSeconds += timeSpace->DeltaTime;
  if (currentGapInSeconds >= maxGapInSeconds) {
    currentGapInSeconds = 0;
    Flash(time);
  }
}

void FlashPair::Flash(OxTime& time) {
  // The first Flash, made on registration, switches on. With timesToFlash 2 the calls go on, off,
  // on, off, and the second off completes and removes the entry; 0 is never matched, so blinking
  // goes on until removal.
  if (hasFlashedOn) {
    flashOff();
    hasFlashedOn = false;
    if (timesFlashed == timesToFlash) {
      onComplete();
      // removeFlashNow runs flashOff once more, so flashOff must bear being called when already
      // off.
      if (isActive) time.removeFlashNow(flashOn);
    }
  } else {
    flashOn();
    hasFlashedOn = true;
    ++timesFlashed;
  }
}

// --- the instance

OxTime& OxTime::Singleton() {
  Ox::KitContext::check();
  if (OxTime* t = gInstance.get()) return *t;
  Ox::KitContext::onReset(&resetStatics);
  tc::Engine& e = tc::Engine::current();
  tc::GameObject* holder = e.createObject("Ox Time");
  e.dontDestroyOnLoad(holder);
  gHolder = holder;
  OxTime* t = holder->addComponent<OxTime>();
  gInstance = t;
  t->Initialize();
  return *t;
}

OxTime* OxTime::instanceIfAny() { return gInstance.get(); }

tc::GameObject* OxTime::parentObject() {
  Singleton();
  return gHolder.get();
}

void OxTime::resetStatics() {
  gInstance.reset();
  gHolder.reset();
  mustCalibrate = false;
}

void OxTime::onDestroy() {
  // An older instance being destroyed must not wipe the references to a newer one.
  if (gInstance.get() == this) resetStatics();
  timeDictionary.clear();
  flashDictionary.clear();
  timeList->clear();
  flashList->clear();
}

void OxTime::Initialize() {
  // Entries keep raw pointers into timeSpaces, so this has to run before anything is registered,
  // as it does in Singleton.
  timeSpaces.clear();
  for (TimeSpaceType t : {TimeSpaceType::Game, TimeSpaceType::UI, TimeSpaceType::System, TimeSpaceType::Net})
    timeSpaces.emplace(t, TimeSpace{});
  gameTimeSpace = &timeSpaces.at(TimeSpaceType::Game);
  Update();  // every space has a DeltaTime from the first moment
}

void OxTime::Update() {
  const float frameTime = engine().time().deltaTime;
  // Spaces advance before the entries, which read this frame's DeltaTime from them.
  for (auto& [type, space] : timeSpaces) space.Update(frameTime);

  // The walk keeps the list it started on: a rebuild from a callback makes a new list and
  // leaves this one alone, while RemoveAll empties this very list and so ends the walk.
  std::shared_ptr<TimerList> timers = timeList;
  for (size_t i = 0; i < timers->size(); ++i) {
    // Held for the length of the call, because a callback may drop its own entry from both
    // dictionary and list.
    std::shared_ptr<TimerPair> entry = (*timers)[i];
    entry->Update(*this);
  }
  std::shared_ptr<FlashList> flashes = flashList;
  for (size_t i = 0; i < flashes->size(); ++i) {
    std::shared_ptr<FlashPair> entry = (*flashes)[i];
    entry->Update(*this);
  }
  // Done after both walks, so entries registered by callbacks start in a later frame, not in the
  // middle of this one.
  if (mustCalibrate) rebuildSnapshots();
}

void OxTime::rebuildSnapshots() {
  timeList = std::make_shared<TimerList>(timeDictionary.values());
  flashList = std::make_shared<FlashList>(flashDictionary.values());
  mustCalibrate = false;
}

// Reads the snapshot, so timers added since the last rebuild are not listed yet, and blinkers do
// not appear.
std::vector<TimeInfo> OxTime::TimeInfoList() const {
  std::vector<TimeInfo> out;
  for (auto& t : *timeList) {
    TimeInfo info;
    if (tc::GameObject* o = t->originObject.get()) info.baseObject = o->name;
    info.methodName = t->timeDelegate.methodName();
    info.timeGap = t->maxGapInSeconds;
    out.push_back(std::move(info));
  }
  return out;
}

// --- registration

void OxTime::addTimer(TimeSpaceType space, const Ox::VoidDelegate& callback, tc::GameObject* origin, float gap,
                      int repeat) {
  if (callback.empty()) return;
  // One timer per callback: registering it again reuses the entry, replaces its settings and
  // restarts its counts. The entry object stays the same, so no rebuild is requested.
  std::shared_ptr<TimerPair> entry = timeDictionary.find(callback);
  if (!entry) {
    entry = std::make_shared<TimerPair>();
    timeDictionary.add(callback, entry);
    mustCalibrate = true;
  }
  entry->spaceType = space;
  entry->timeSpace = &timeSpaces.at(space);
  entry->timeDelegate = callback;
  entry->originObject = origin;
  entry->maxGapInSeconds = gap;
  entry->maxRepeatCount = repeat;
  entry->isActive = true;
  entry->isFrameUpdate = (gap == 0);
  entry->currentRepeatCount = 0;
  entry->currentGapInSeconds = 0;
}

void OxTime::addFlash(TimeSpaceType space, const Ox::VoidDelegate& on, const Ox::VoidDelegate& off,
                      tc::GameObject* origin, float gap, int times, const Ox::VoidDelegate& onComplete) {
  if (on.empty()) return;
  // The on delegate is the key, so a blinker is later removed by its on delegate, not its off
  // delegate.
  std::shared_ptr<FlashPair> entry = flashDictionary.find(on);
  if (!entry) {
    entry = std::make_shared<FlashPair>();
    mustCalibrate = true;
    flashDictionary.add(on, entry);
  }
  entry->maxGapInSeconds = gap;
  entry->spaceType = space;
  entry->timeSpace = &timeSpaces.at(space);
  entry->originObject = origin;
  entry->flashOn = on;
  entry->flashOff = off;
  entry->onComplete = onComplete;
  entry->timesToFlash = times;
  entry->timesFlashed = 0;
  // Makes the Flash call below take the on branch, so a blinker shows at once, even in a paused
  // space.
  entry->hasFlashedOn = false;
  entry->isActive = true;
  // currentGapInSeconds is kept: a re-registered blinker keeps the time of its current phase.
  entry->Flash(*this);
}

void OxTime::Add(TimeSpaceType space, const Ox::VoidDelegate& callback, tc::GameObject* origin, float gap, int repeat) {
  Singleton().addTimer(space, callback, origin, gap, repeat);
}

void OxTime::Add(const Ox::VoidDelegate& callback, float gap, int repeat) {
  // Has to come first: it sets gHolder, the origin used when the caller names none.
  OxTime& t = Singleton();
  t.addTimer(TimeSpaceType::Game, callback, gHolder.get(), gap, repeat);
}

void OxTime::Add(TimeSpaceType space, const Ox::VoidDelegate& callback, float gap, int repeat) {
  OxTime& t = Singleton();
  t.addTimer(space, callback, gHolder.get(), gap, repeat);
}

void OxTime::Flash(TimeSpaceType space, const Ox::VoidDelegate& on, const Ox::VoidDelegate& off, tc::GameObject* origin,
                   float gap, int times, const Ox::VoidDelegate& onComplete) {
  Singleton().addFlash(space, on, off, origin, gap, times, onComplete);
}

void OxTime::Flash(const Ox::VoidDelegate& on, const Ox::VoidDelegate& off, float gap, int times,
                   const Ox::VoidDelegate& onComplete) {
  OxTime& t = Singleton();
  t.addFlash(TimeSpaceType::Game, on, off, gHolder.get(), gap, times, onComplete);
}

void OxTime::Flash(TimeSpaceType space, const Ox::VoidDelegate& on, const Ox::VoidDelegate& off, float gap, int times,
                   const Ox::VoidDelegate& onComplete) {
  OxTime& t = Singleton();
  t.addFlash(space, on, off, gHolder.get(), gap, times, onComplete);
}

// --- removal
// With no registry yet there is nothing to remove, and making one here could create a holder
// while an engine is being torn down.

void OxTime::removeTimerNow(const Ox::VoidDelegate& callback) {
  // An Update walk may still hold this entry in its snapshot; the flag makes the walk pass over
  // it.
  if (auto entry = timeDictionary.find(callback)) entry->isActive = false;
  timeDictionary.erase(callback);
  mustCalibrate = true;
}

void OxTime::removeFlashNow(const Ox::VoidDelegate& flashOn) {
  std::shared_ptr<FlashPair> entry = flashDictionary.find(flashOn);
  if (entry) {
    entry->isActive = false;
    // Leaves the blinker switched off whatever phase it was in.
    entry->flashOff();
  }
  flashDictionary.erase(flashOn);
  mustCalibrate = true;
}

// Looks among the timers first, and among the blinkers only when no timer has this callback.
void OxTime::Remove(const Ox::VoidDelegate& callback) {
  Ox::KitContext::check();
  OxTime* t = instanceIfAny();
  if (!t) return;
  if (auto entry = t->timeDictionary.find(callback)) {
    entry->isActive = false;
    t->timeDictionary.erase(callback);
  } else if (auto flash = t->flashDictionary.find(callback)) {
    flash->isActive = false;
    flash->flashOff();
    t->flashDictionary.erase(callback);
  }
  mustCalibrate = true;
}

void OxTime::RemoveTimerDirect(const Ox::VoidDelegate& callback) {
  Ox::KitContext::check();
  if (OxTime* t = instanceIfAny()) t->removeTimerNow(callback);
}

void OxTime::RemoveFlashDirect(const Ox::VoidDelegate& flashOn) {
  Ox::KitContext::check();
  if (OxTime* t = instanceIfAny()) t->removeFlashNow(flashOn);
}

// The registries hold every live entry, including those registered earlier in this frame that
// the snapshot does not show yet, so the bulk removals walk them rather than the snapshot.
void OxTime::RemoveFromObject(tc::GameObject* object) {
  Ox::KitContext::check();
  OxTime* t = instanceIfAny();
  if (!t || !object) return;
  for (auto& e : t->timeDictionary.values())
    if (e->isActive && e->originObject.get() == object) t->removeTimerNow(e->timeDelegate);
  for (auto& e : t->flashDictionary.values())
    if (e->isActive && e->originObject.get() == object) t->removeFlashNow(e->flashOn);
  mustCalibrate = true;
}

void OxTime::removeSpace(TimeSpaceType space) {
  for (auto& e : timeDictionary.values())
    if (e->isActive && e->spaceType == space) removeTimerNow(e->timeDelegate);
  for (auto& e : flashDictionary.values())
    if (e->isActive && e->spaceType == space) removeFlashNow(e->flashOn);
}

void OxTime::RemoveGameTimers() {
  Ox::KitContext::check();
  OxTime* t = instanceIfAny();
  if (!t) return;
  t->removeSpace(TimeSpaceType::Game);
  // Drops the removed entries from the snapshots now rather than at the end of the next Update. A
  // walk under way keeps its old list and skips them as inactive.
  t->rebuildSnapshots();
}

void OxTime::RemoveGameAndUITimers() {
  Ox::KitContext::check();
  OxTime* t = instanceIfAny();
  if (!t) return;
  t->removeSpace(TimeSpaceType::Game);
  t->removeSpace(TimeSpaceType::UI);
  t->rebuildSnapshots();
}

void OxTime::RemoveAll() {
  Ox::KitContext::check();
  OxTime* t = instanceIfAny();
  if (!t) return;
  // No flashOff here: blinkers stay in whatever state they were.
  for (auto& e : *t->timeList) e->isActive = false;
  for (auto& e : *t->flashList) e->isActive = false;
  // Covers entries registered since the last rebuild, which the snapshots lack.
  for (auto& e : t->timeDictionary.values()) e->isActive = false;
  for (auto& e : t->flashDictionary.values()) e->isActive = false;
  t->timeDictionary.clear();
  t->timeList->clear();
  t->flashList->clear();
  t->flashDictionary.clear();
}

// --- spaces

void OxTime::SetTimeScale(TimeSpaceType space, float target, float factor) {
  Singleton().timeSpaces.at(space).SetTimeScaleTarget(target, factor);
}
void OxTime::Pause(TimeSpaceType space) { Singleton().timeSpaces.at(space).Pause(); }
void OxTime::Resume(TimeSpaceType space) { Singleton().timeSpaces.at(space).Resume(); }
void OxTime::PauseAll() {
  for (auto& [type, s] : Singleton().timeSpaces) s.Pause();
}
void OxTime::ResumeAll() {
  for (auto& [type, s] : Singleton().timeSpaces) s.Resume();
}
bool OxTime::IsPausedFor(TimeSpaceType space) { return Singleton().timeSpaces.at(space).IsPaused; }
// Points into the registry's own map, so it must not be kept beyond the life of this instance.
TimeSpace* OxTime::GetTimeSpaceOf(TimeSpaceType space) { return &Singleton().timeSpaces.at(space); }
// Scaled game time of the current frame; the pause flag is not consulted here.
float OxTime::DeltaTime() { return Singleton().gameTimeSpace->DeltaTime; }
