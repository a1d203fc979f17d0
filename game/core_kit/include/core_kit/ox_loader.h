#pragma once
// Spreads a slow job over frames: `maxOrders` orders, `executePerLoad` of them per tick,
// one tick every `timePerLoad` seconds (0: every frame), in the System time space.
#include "core_kit/ox_delegate.h"

class OxLoader : public Ox::LifeToken {
 public:
  Ox::IntDelegate onIntExecute;    // called with the order number
  Ox::VoidDelegate onVoidExecute;  // called when there is no int callback
  float timePerLoad = 0;
  int executePerLoad = 1;
  int maxOrders = 1;
  int currentOrder = 0;

  OxLoader() = default;
  OxLoader(const OxLoader&) = delete;
  OxLoader& operator=(const OxLoader&) = delete;
  ~OxLoader();

  void Set(float timePerLoad, int executePerLoad, int maxOrders, Ox::VoidDelegate onExecute);
  void Set(float timePerLoad, int executePerLoad, int maxOrders, Ox::IntDelegate onExecute);
  void Start();
  void Step();
  void End();
  // Stops for good and counts as finished: used when the work it fed has gone, so that nobody
  // waits for it forever.
  void Abort();
  // currentOrder / maxOrders; 1 once finished.
  float Progress() const;
  bool finished() const { return currentOrder >= maxOrders; }
};
