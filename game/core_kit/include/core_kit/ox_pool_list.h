#pragma once
// The copies of one model: free ones oldest first, handed-out ones in hand-out order.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core_kit/ox_delegate.h"
#include "tc/object.h"

class OxLoader;
class OxPoolObject;

class OxPoolList : public Ox::LifeToken, public std::enable_shared_from_this<OxPoolList> {
 public:
  std::vector<tc::Ref<OxPoolObject>> freeObjects;
  std::vector<tc::Ref<OxPoolObject>> activeObjects;
  std::string model;  // prefab path
  tc::Ref<tc::GameObject> poolHolder;
  bool isHardCapped = false;
  int objectCount = 0;
  std::string name = "Unnamed";

  // Makes this list's holder under parentObject.
  explicit OxPoolList(tc::GameObject* parentObject);
  OxPoolList(const OxPoolList&) = delete;
  OxPoolList& operator=(const OxPoolList&) = delete;
  ~OxPoolList();

  // Null when every copy was made now; otherwise the loader that makes them over frames.
  std::shared_ptr<OxLoader> Initialize(const std::string& model, int maxAmount, bool isHardCapped, int loadPerFrame);
  // Null only when no copy can be had (a hard-capped list with none made yet, or no prefab).
  tc::GameObject* GetNew();
  void SwitchToFree(OxPoolObject* object);
  void DeactivateAll();
  OxPoolObject* CreateNewActiveObject();
  void VoidCreateNewActiveObject() { CreateNewActiveObject(); }
  OxPoolObject* RecycleActiveObject();

  // "OxObject" for OxObject: the unqualified class name.
  template <class T>
  static std::string typeName() {
    return unqualified(typeid(T).name());
  }
  static std::string unqualified(const char* mangled);

 private:
  std::shared_ptr<OxLoader> loader_;
};
