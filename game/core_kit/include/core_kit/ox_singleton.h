#pragma once
// Base of the kit's plain (non-scene) singletons: made on first use, initialised once.
#include <memory>

#include "core_kit/ox_kit_context.h"

template <class T>
class OxSingleton {
 public:
  virtual ~OxSingleton() = default;

  // The instance; made and initialised on first use.
  static T& Singleton() {
    Ox::KitContext::check();
    if (!_Singleton) {
      Ox::KitContext::onReset(&resetStatics);
      _Singleton = std::make_unique<T>();
      runInitialize();
    }
    return *_Singleton;
  }
  static bool HasBeenInitialized() {
    Ox::KitContext::check();
    return hasBeenInit;
  }
  // Any number of calls initialise once.
  static void Initialize() {
    Singleton();
    runInitialize();
  }
  virtual void OnInitialize() {}

 protected:
  static inline std::unique_ptr<T> _Singleton;
  static inline bool hasBeenInit = false;

 private:
  static void runInitialize() {
    if (hasBeenInit) return;
    hasBeenInit = true;
    _Singleton->OnInitialize();
  }
  static void resetStatics() {
    hasBeenInit = false;
    _Singleton.reset();
  }
};
