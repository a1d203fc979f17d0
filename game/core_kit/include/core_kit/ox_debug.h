#pragma once
// The debug switch and profile, and the on-screen debug overlay made when debugging is on.
#include <string>

#include "core_kit/ox_singleton.h"
#include "tc/object.h"

class OxDebugCanvas;

enum class DebugProfile { None = 0, Profile1 = 1, Profile2 = 2, Profile3 = 3, Profile4 = 4, Profile5 = 5 };

class OxDebug : public OxSingleton<OxDebug> {
 public:
  // True until the start-up component sets it.
  static inline bool isActive = true;
  static inline DebugProfile debugProfile = DebugProfile::None;
  static inline tc::Ref<OxDebugCanvas> debugCanvas;

  static bool IsActive();
  static void IsActive(bool on);
  static bool IsProfile1() { return debugProfile == DebugProfile::Profile1; }
  static bool IsProfile2() { return debugProfile == DebugProfile::Profile2; }
  static bool IsProfile3() { return debugProfile == DebugProfile::Profile3; }
  static bool IsProfile4() { return debugProfile == DebugProfile::Profile4; }
  static bool IsProfile5() { return debugProfile == DebugProfile::Profile5; }

  // Makes the overlay from the resource "OxDebugCanvas" when debugging is on.
  void OnInitialize() override;
  static void AddToDebugCanvas(const std::string& message);

  static void resetStatics();
};
