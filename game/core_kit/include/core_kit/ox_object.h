/*
 * Gives scene components one interface to position, scale, colour and timers. The x, y and z
 * properties forward to virtual getters and setters, so a subclass that overrides GetX or SetX
 * also changes what x() does. Timer callbacks are told apart by object and method, and destruction
 * runs through the virtual Terminate.
 */
#pragma once
// A component base that caches its object's local position, scale and colour, owns its timers
// in a chosen time space and cooperates with the object pool.
#include <string>
#include <vector>

#include "core_kit/ox_delegate.h"
#include "core_kit/time_space.h"
#include "tc/object.h"

class OxPoolObject;

class OxObject : public tc::Component {
 public:
  static constexpr float Eul2Rad = -0.017453292f;  // -pi/180
  // The minus sign turns clockwise-positive radians into counter-clockwise degrees: pi/2 *
  // -57.29578 is about -90, and Eul2Rad takes -90 back to pi/2.
  static constexpr float Rad2Eul = -57.29578f;     // -180/pi
  static const tc::Vec3 VectorRad2Eul;

  bool localInit = false;
  bool _AutoProjection = false;
  float _x = 0, _y = 0, _z = 0;
  tc::Color _Color{0, 0, 0, 0};
  float _Scale = 1;
  std::string OxName;
  ::TimeSpaceType _TimeSpaceType = ::TimeSpaceType::Game;
  std::vector<Ox::VoidDelegate> delegateList;

  // --- the creation hook, then the virtual operations
  void awake() override;
  virtual float GetX();
  virtual void SetX(float v);
  virtual float GetY();
  virtual void SetY(float v);
  virtual float GetZ();
  virtual void SetZ(float v);
  virtual void Project();
  // Reads the cached values from the object.
  virtual void SetLocalPosition();
  // The base ignores its argument and leaves _Color alone, so a subclass with something to tint
  // must override this.
  virtual void SetColor(tc::Color c) { (void)c; }
  virtual tc::Color GetColor() { return _Color; }
  virtual void SetLocalColor();
  virtual void SetScale(float s);
  virtual float GetScale();
  virtual void SetLocalScale();
  virtual void OnActivate();
  virtual void OnDeactivate();
  virtual void Terminate();

  // --- properties
  float x() { return GetX(); }
  void x(float v) { SetX(v); }
  float y() { return GetY(); }
  void y(float v) { SetY(v); }
  float z() { return GetZ(); }
  void z(float v) { SetZ(v); }
  tc::Vec3 Position();
  tc::Color Color();
  void Color(tc::Color c);
  float Scale();
  void Scale(float s);
  bool AutoProjection() const { return _AutoProjection; }
  void AutoProjection(bool on) { _AutoProjection = on; }
  // Radians, positive clockwise.
  float RotationByRadians() const;
  void RotationByRadians(float radians);
  OxPoolObject* PoolObject();
  ::TimeSpaceType TimeSpaceType() const { return _TimeSpaceType; }
  // The leading :: is required: inside the class, the member functions of the same name hide the
  // global type.
  void TimeSpaceType(::TimeSpaceType t);
  ::TimeSpace* TimeSpace();
  float DeltaTime();

  // --- operations
  void SetFirstLocal();
  void InitializeDelegates();
  void Deactivate();
  void AddTimer(const Ox::VoidDelegate& callback, float gapInSeconds, int repeatCount);
  void AddFlash(const Ox::VoidDelegate& flashOn, const Ox::VoidDelegate& flashOff, float gap, int timesToFlash,
                const Ox::VoidDelegate& onComplete = {});
  // A fresh bind of the same method on the same object equals the registered callback, but one
  // made with Delegate::from matches only its own copies, so keep that one for removal.
  void RemoveTimerOrFlash(const Ox::VoidDelegate& callback);
  void RemoveAllTimers();

  // A subclass that overrides onDestroy must call this version or Terminate itself, or its
  // clean-up is skipped.
  void onDestroy() override { Terminate(); }

 private:
  tc::Ref<OxPoolObject> _poolObject;
  ::TimeSpace* _TimeSpace = nullptr;
  bool spaceLooked_ = false;
};
