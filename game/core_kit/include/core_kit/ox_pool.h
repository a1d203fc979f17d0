#pragma once
// Ready-made copies of scene objects, handed out and taken back instead of being created and
// destroyed during play. One list per model, named after the model; models are prefab paths.
#include <map>
#include <memory>
#include <string>

#include "core_kit/ox_pool_list.h"
#include "core_kit/ox_singleton.h"
#include "tc/object.h"

class OxLoader;

class OxPool : public OxSingleton<OxPool> {
 public:
  struct PoolEntry {
    std::string model;  // prefab path; the list takes the path's last segment as its name
    int maxAmount = 0;
    bool isHardCapped = false;
    int loadPerFrame = 0;  // 0: all at once
  };

  tc::Ref<tc::GameObject> poolHolder;
  std::map<std::string, std::shared_ptr<OxPoolList>> activeListDictionary;

  ~OxPool() override;

  // Null when every copy was made at once; otherwise a loader for the caller to register and start.
  std::shared_ptr<OxLoader> AddPoolList(const PoolEntry& entry);
  // Null when no list has that name.
  static tc::GameObject* GetNew(const std::string& modelName);
  // The component T of a copy from the list named after T's type name.
  template <class T>
  static T* GetNew() {
    tc::GameObject* go = GetNew(OxPoolList::typeName<T>());
    return go ? go->getComponent<T>() : nullptr;
  }
  void DeactivateAll();
  void Deactivate(const std::string& modelName);
  template <class T>
  void Deactivate() {
    Deactivate(OxPoolList::typeName<T>());
  }
  // Takes every copy back, drops every list and replaces the holder (and everything under it).
  void Clear();

 private:
  void makeHolder();
};
