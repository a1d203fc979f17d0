/*
 * Keeps copies of an object's local position, scale and colour, and ties its timers to a time
 * space and to pooling. SetFirstLocal fills the copies on first use, and the getters that call it
 * then read them instead of the transform. AddTimer and AddFlash note their callbacks in
 * delegateList, so that deactivation or Terminate can remove them together. For a pooled object,
 * InitializeDelegates links the pool component's activate and deactivate callbacks to this class.
 */
#include "core_kit/ox_object.h"

#include <algorithm>

#include "core_kit/ox_pool_object.h"
#include "core_kit/ox_time.h"
#include "tc/engine.h"

// The z factor is -180 / pi: it turns radians into degrees and reverses the direction of turning.
const tc::Vec3 OxObject::VectorRad2Eul{0, 0, -57.29578f};

void OxObject::awake() { SetFirstLocal(); }

void OxObject::SetFirstLocal() {
  if (localInit) return;
  // Raised before the copies are taken, so an accessor called during that work does not start it
  // again.
  localInit = true;
  SetLocalPosition();
  SetLocalScale();
  SetLocalColor();
}

// Reads the copy: a move made directly on the transform shows here only after SetLocalPosition.
float OxObject::GetX() {
  SetFirstLocal();
  return _x;
}
float OxObject::GetY() {
  SetFirstLocal();
  return _y;
}
float OxObject::GetZ() {
  SetFirstLocal();
  return _z;
}

void OxObject::SetX(float v) {
  SetFirstLocal();
  _x = v;
  // With auto projection off only the copy changes, so several axes can be set and then applied
  // together by Project.
  if (_AutoProjection) {
    tc::Vec3 p = transform().localPosition();
    transform().setLocalPosition({v, p.y, p.z});
  }
}
void OxObject::SetY(float v) {
  SetFirstLocal();
  _y = v;
  if (_AutoProjection) {
    tc::Vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x, v, p.z});
  }
}
void OxObject::SetZ(float v) {
  SetFirstLocal();
  _z = v;
  if (_AutoProjection) {
    tc::Vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, v});
  }
}

// Does not fill the copies first, so awake or one of the accessors must have run before.
void OxObject::Project() { transform().setLocalPosition({_x, _y, _z}); }

void OxObject::SetLocalPosition() {
  tc::Vec3 p = transform().localPosition();
  _x = p.x;
  _y = p.y;
  _z = p.z;
}

void OxObject::SetLocalColor() { _Color = GetColor(); }

// Changes the transform but not the _Scale copy; Scale(float) updates both.
void OxObject::SetScale(float s) { transform().setLocalScale({s, s, s}); }
// Reads x alone, which stands for all three axes as long as the object is scaled evenly, as
// SetScale does.
float OxObject::GetScale() { return transform().localScale().x; }
void OxObject::SetLocalScale() { _Scale = transform().localScale().x; }

tc::Vec3 OxObject::Position() {
  SetFirstLocal();
  return {_x, _y, _z};
}

tc::Color OxObject::Color() {
  SetFirstLocal();
  return _Color;
}

void OxObject::Color(tc::Color c) {
  SetFirstLocal();
  _Color = c;
  SetColor(c);
}

float OxObject::Scale() {
  SetFirstLocal();
  return _Scale;
}

void OxObject::Scale(float s) {
  SetFirstLocal();
  _Scale = s;
  SetScale(s);
}

float OxObject::RotationByRadians() const { return transform().localEulerZ() * Eul2Rad; }
void OxObject::RotationByRadians(float radians) { transform().setLocalEulerZ(radians * Rad2Eul); }

OxPoolObject* OxObject::PoolObject() {
  // A found component is cached. An object without one is searched again on each call, so one
  // added later is still picked up.
  if (!_poolObject) _poolObject = gameObject()->getComponent<OxPoolObject>();
  return _poolObject.get();
}

void OxObject::TimeSpaceType(::TimeSpaceType t) {
  // Applies to timers added from now on; earlier ones were registered under the previous space.
  _TimeSpaceType = t;
  _TimeSpace = OxTime::GetTimeSpaceOf(t);
  spaceLooked_ = true;
}

::TimeSpace* OxObject::TimeSpace() {
  // The registry may have been made anew since the lookup (a new engine in tests).
  if (!spaceLooked_ || !OxTime::instanceIfAny()) {
    _TimeSpace = OxTime::GetTimeSpaceOf(_TimeSpaceType);
    spaceLooked_ = true;
  }
  return _TimeSpace;
}

float OxObject::DeltaTime() { return TimeSpace()->DeltaTime; }

void OxObject::InitializeDelegates() {
  if (OxPoolObject* po = PoolObject()) {
    // Without a pool component nothing is linked, and Deactivate then calls OnDeactivate itself.
    po->onActivate = OX_BIND(VoidDelegate, this, &OxObject::OnActivate);
    po->onDeactivate = OX_BIND(VoidDelegate, this, &OxObject::OnDeactivate);
  }
}

// Only forgets the entries; stopping their timers is the work of OnDeactivate.
void OxObject::OnActivate() { delegateList.clear(); }
void OxObject::OnDeactivate() { RemoveAllTimers(); }
void OxObject::Terminate() { RemoveAllTimers(); }

void OxObject::Deactivate() {
  // A pooled object leaves through its pool component. Any other object has its timers removed and
  // is then switched off here.
  if (OxPoolObject* po = PoolObject()) {
    po->Deactivate();
    return;
  }
  OnDeactivate();
  gameObject()->setActive(false);
}

void OxObject::AddTimer(const Ox::VoidDelegate& callback, float gap, int repeat) {
  OxTime::Add(_TimeSpaceType, callback, gameObject(), gap, repeat);
  delegateList.push_back(callback);
}

void OxObject::AddFlash(const Ox::VoidDelegate& flashOn, const Ox::VoidDelegate& flashOff, float gap, int times,
                        const Ox::VoidDelegate& onComplete) {
  OxTime::Flash(_TimeSpaceType, flashOn, flashOff, gameObject(), gap, times, onComplete);
  // Only flashOn is noted, because it is the callback by which RemoveAllTimers later removes the
  // flash.
  delegateList.push_back(flashOn);
}

void OxObject::RemoveTimerOrFlash(const Ox::VoidDelegate& callback) {
  OxTime::Remove(callback);
  std::erase(delegateList, callback);
}

void OxObject::RemoveAllTimers() {
  // The list is moved out first, so the loop runs over its own copy and stays valid if
  // delegateList changes during a removal.
  auto list = std::move(delegateList);
  delegateList.clear();
  for (auto& d : list) OxTime::Remove(d);
}
