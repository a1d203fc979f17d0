/*
 * Spreads a fixed number of orders over timer ticks, so loading need not fall into one frame. Set
 * stores the pace and one callback, Start registers Step as a timer in the System space, and Step
 * counts orders until maxOrders is reached and the timer is removed. Progress reports the count as
 * a share from 0 to 1.
 */
#include "core_kit/ox_loader.h"

#include "core_kit/ox_time.h"

OxLoader::~OxLoader() {
  // The timer calls back into this object, so it must go before the object does. With no OxTime
  // instance there is nothing to remove.
  if (OxTime::instanceIfAny()) OxTime::Remove(Ox::VoidDelegate::bind(this, &OxLoader::Step));
}

void OxLoader::Set(float gap, int perLoad, int orders, Ox::VoidDelegate onExecute) {
  timePerLoad = gap;
  executePerLoad = perLoad;
  maxOrders = orders;
  onVoidExecute = std::move(onExecute);
  // Step tries the int callback first, so one left from an earlier Set would hide this one.
  onIntExecute = {};
}

void OxLoader::Set(float gap, int perLoad, int orders, Ox::IntDelegate onExecute) {
  timePerLoad = gap;
  executePerLoad = perLoad;
  maxOrders = orders;
  onIntExecute = std::move(onExecute);
  onVoidExecute = {};
}

void OxLoader::Start() {
  currentOrder = 0;
  // Nothing to do: finished at once rather than ticking forever.
  if (maxOrders <= 0) return;
  OxTime::Add(TimeSpaceType::System, OX_BIND(VoidDelegate, this, &OxLoader::Step), timePerLoad, 0);
}

void OxLoader::Step() {
  // At least one order per tick, or the count would never advance. With 10 orders and 4 per tick,
  // the ticks run 0 to 3, 4 to 7, then 8 and 9.
  const int perTick = executePerLoad < 1 ? 1 : executePerLoad;
  for (int k = 0; k < perTick; ++k) {
    if (onIntExecute) {
      onIntExecute(currentOrder);
    } else if (onVoidExecute) {
      onVoidExecute();
    }
    ++currentOrder;
    if (currentOrder >= maxOrders) {
      End();
      return;
    }
  }
}

void OxLoader::End() { OxTime::Remove(Ox::VoidDelegate::bind(this, &OxLoader::Step)); }

void OxLoader::Abort() {
  if (OxTime::instanceIfAny()) End();
  // Counts the rest as done, so Progress gives 1 and a wait on this loader can end.
  if (currentOrder < maxOrders) currentOrder = maxOrders;
}

float OxLoader::Progress() const {
  if (maxOrders <= 0) return 1;
  float p = static_cast<float>(currentOrder) / static_cast<float>(maxOrders);
  return p > 1 ? 1 : p;
}
