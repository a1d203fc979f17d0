#pragma once
// Commands: a base with a name, and the sequencer's command with its delay, priority and lock.
#include <string>

#include "core_kit/ox_delegate.h"

class OxCommand : public Ox::LifeToken {
 public:
  std::string name = "Untitled Command";
  virtual ~OxCommand() = default;
  virtual void Execute() {}
  virtual void Undo() {}
};

class OxSequenceCommand : public OxCommand {
 public:
  int id = 0;
  int priority = 1;  // lower runs first
  float delay = 0;   // seconds, counted from the moment it reaches the front
  bool lockSequence = false;
  Ox::SeqComDelegate onExecute;
  Ox::VoidDelegate onVoidExecute;
  Ox::VoidDelegate onUnlock;

  OxSequenceCommand() = default;
  explicit OxSequenceCommand(Ox::SeqComDelegate execute) : onExecute(std::move(execute)) {}
  explicit OxSequenceCommand(Ox::VoidDelegate execute) : onVoidExecute(std::move(execute)) {}

  void SetUnlockSequence(Ox::VoidDelegate unlock) { onUnlock = std::move(unlock); }
  void Execute() override;
  // Lets a locked sequence go on; only the first call counts.
  void Unlock();
};
