#pragma once
// Added to every pooled copy: its list, its state and the hooks run when it is handed out
// and taken back.
#include <memory>
#include <string>

#include "core_kit/ox_delegate.h"
#include "tc/object.h"

class OxPoolList;

class OxPoolObject : public tc::Component {
 public:
  Ox::VoidDelegate onActivate;
  Ox::VoidDelegate onDeactivate;
  std::weak_ptr<OxPoolList> activeList;
  bool isActive = false;
  std::string name = "Unnamed";

  void AddDelegates(Ox::VoidDelegate onActivate, Ox::VoidDelegate onDeactivate);
  // Records its list and name and switches the copy off.
  void SetPoolInfo(OxPoolList& list, const std::string& objectName);
  void Activate();
  // Back to its list's free copies (only when handed out).
  void Deactivate();
  // onDeactivate, then the copy is switched off.
  void Recycle();
};
