/*
 * Runs queued commands one after another, each after its own delay. Add files a command by
 * priority, Insert puts it next in line, and Resolve starts the front command either at once or
 * through an OxTime timer that calls Execute. Execute runs it, takes it off and resolves the next;
 * the state field keeps Resolve from starting a command while another is pending or locked.
 */
#include "core_kit/ox_sequencer.h"

#include <algorithm>

#include "core_kit/ox_time.h"

void OxSequenceCommand::Execute() {
  if (onExecute) onExecute(this);
  if (onVoidExecute) onVoidExecute();
}

void OxSequenceCommand::Unlock() {
  // Taken out before the call, so a second Unlock does nothing.
  Ox::VoidDelegate unlock = std::move(onUnlock);
  onUnlock = {};
  if (unlock) unlock();
}

OxSequencer::OxSequencer(std::string n, bool start, bool forceFirst)
    : name(std::move(n)), autoStart(start), forceStartFirst(forceFirst) {}

OxSequencer::~OxSequencer() {
  if (OxTime::instanceIfAny()) OxTime::Remove(executeDelegate());
}

// Lower numbers run first and equal ones keep their order of arrival: adding 5 to 0, 5, 10 gives
// index 2. The command being executed stays at place 0 until Execute erases it, so it is stepped
// over.
int OxSequencer::AddIndexForPriority(int priority) const {
  int i = 0;
  const int n = static_cast<int>(commandList.size());
  while (i < n) {
    if (i == 0 && isMidExecution) {
      ++i;
      continue;
    }
    if (commandList[static_cast<size_t>(i)]->priority <= priority) {
      ++i;
      continue;
    }
    break;
  }
  return i;
}

std::shared_ptr<OxSequenceCommand> OxSequencer::Add(Ox::VoidDelegate onExecute, float delay, int priority) {
  auto c = std::make_shared<OxSequenceCommand>(std::move(onExecute));
  c->delay = delay;
  c->priority = priority;
  return Add(c);
}

std::shared_ptr<OxSequenceCommand> OxSequencer::Add(Ox::SeqComDelegate onExecute, float delay, bool lock,
                                                    int priority) {
  auto c = std::make_shared<OxSequenceCommand>(std::move(onExecute));
  c->delay = delay;
  c->lockSequence = lock;
  c->priority = priority;
  return Add(c);
}

std::shared_ptr<OxSequenceCommand> OxSequencer::Add(std::shared_ptr<OxSequenceCommand> command) {
  if (!command) return command;
  commandList.insert(commandList.begin() + AddIndexForPriority(command->priority), command);
  if (autoStart) Resolve();
  return command;
}

std::shared_ptr<OxSequenceCommand> OxSequencer::Insert(Ox::SeqComDelegate onExecute, float delay, bool lock) {
  auto c = std::make_shared<OxSequenceCommand>(std::move(onExecute));
  c->delay = delay;
  c->lockSequence = lock;
  return Insert(c);
}

std::shared_ptr<OxSequenceCommand> OxSequencer::Insert(std::shared_ptr<OxSequenceCommand> command) {
  if (!command) return command;
  // Behind the running command, which Execute will erase from the front.
  size_t at = isMidExecution ? 1 : 0;
  at = std::min(at, commandList.size());
  commandList.insert(commandList.begin() + static_cast<std::ptrdiff_t>(at), command);
  if (autoStart) Resolve();
  return command;
}

void OxSequencer::InjectAt(const std::shared_ptr<OxSequenceCommand>& command, int index) {
  if (!command) return;
  const int n = static_cast<int>(commandList.size());
  index = std::clamp(index, 0, n);
  commandList.insert(commandList.begin() + index, command);
  if (autoStart) Resolve();
}

void OxSequencer::Resolve() {
  if (state != State::Ready || commandList.empty()) return;
  state = State::Resolving;
  const float delay = commandList.front()->delay;
  if (delay == 0) {
    OxTime::Remove(executeDelegate());
    Execute();
  } else {
    // A repeat count of 0 never ends the timer by itself; Execute removes or re-registers it.
    OxTime::Add(executeDelegate(), delay, 0);
  }
}

void OxSequencer::Execute() {
  if (!commandList.empty()) {
    // An own reference, because the callback may call Clear, which drops the one in the list.
    std::shared_ptr<OxSequenceCommand> front = commandList.front();
    if (front->lockSequence) {
      // Set before the callback runs, so the command can unlock itself from inside it.
      state = State::Locked;
      front->onUnlock = OX_BIND(VoidDelegate, this, &OxSequencer::Unlock);
      OxTime::Remove(executeDelegate());
    }
    isMidExecution = true;
    front->Execute();
    if (!commandList.empty()) commandList.erase(commandList.begin());
    isMidExecution = false;
  }
  if (commandList.empty()) {
    state = State::Ready;
    OxTime::Remove(executeDelegate());
    return;
  }
  // Commands already queued behind a locking one wait here until Unlock calls Resolve.
  if (state != State::Locked) {
    state = State::Ready;
    Resolve();
  }
}

void OxSequencer::Unlock() {
  state = State::Ready;
  // Unlocked from inside its own callback: the command is still at the front, so Execute
  // moves on once it has taken it off rather than running it again here.
  if (isMidExecution) return;
  Resolve();
}

void OxSequencer::Clear() {
  OxTime::Remove(executeDelegate());
  state = State::Ready;
  commandList.clear();
}
