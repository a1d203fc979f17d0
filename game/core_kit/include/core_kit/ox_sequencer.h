#pragma once
// Runs commands one after another, each after its own delay, ordered by priority. A command
// may lock the queue until the work it started calls its Unlock. Delays are Game-space timers,
// so pausing the game pauses every sequencer.
#include <memory>
#include <string>
#include <vector>

#include "core_kit/ox_command.h"

class OxSequencer : public Ox::LifeToken {
 public:
  enum class State { Ready = 0, Resolving = 1, Locked = 2 };

  std::string name = "Unnamed Sequencer";
  std::vector<std::shared_ptr<OxSequenceCommand>> commandList;  // front: the current command
  State state = State::Ready;
  bool autoStart = true;
  bool forceStartFirst = true;  // kept for callers that set it; nothing reads it
  bool isMidExecution = false;

  explicit OxSequencer(std::string name = "Unnamed Sequencer", bool autoStart = true, bool forceStartFirst = true);
  OxSequencer(const OxSequencer&) = delete;
  OxSequencer& operator=(const OxSequencer&) = delete;
  ~OxSequencer();

  std::shared_ptr<OxSequenceCommand> Add(Ox::VoidDelegate onExecute, float delay = 0, int priority = 1);
  std::shared_ptr<OxSequenceCommand> Add(Ox::SeqComDelegate onExecute, float delay, bool lockSequence,
                                         int priority = 1);
  std::shared_ptr<OxSequenceCommand> Add(std::shared_ptr<OxSequenceCommand> command);
  std::shared_ptr<OxSequenceCommand> Insert(Ox::SeqComDelegate onExecute, float delay, bool lockSequence);
  std::shared_ptr<OxSequenceCommand> Insert(std::shared_ptr<OxSequenceCommand> command);
  void InjectAt(const std::shared_ptr<OxSequenceCommand>& command, int index);
  OxSequenceCommand* CurrentCommand() const { return commandList.empty() ? nullptr : commandList.front().get(); }

  void Resolve();
  void Execute();
  void Unlock();
  void Clear();
  void Pause() {}
  void Resume() {}

  int AddIndexForPriority(int priority) const;

 private:
  Ox::VoidDelegate executeDelegate() { return OX_BIND(VoidDelegate, this, &OxSequencer::Execute); }
};
