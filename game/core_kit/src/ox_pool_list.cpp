/*
 * Makes copies of one model and moves them between a free list and an active list. Initialize
 * fills the free list at once or through a loader, GetNew hands a copy out, and an OxPoolObject
 * brings itself back through SwitchToFree when deactivated. References in both lists can go dead,
 * so GetNew and RecycleActiveObject prune before they take one.
 */
#include "core_kit/ox_pool_list.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "core_kit/ox_loader.h"
#include "core_kit/ox_object.h"
#include "core_kit/ox_pool_object.h"
#include "tc/engine.h"

namespace {
void pruneDead(std::vector<tc::Ref<OxPoolObject>>& list) {
  std::erase_if(list, [](const tc::Ref<OxPoolObject>& r) { return !r; });
}
}  // namespace

// Reduces a mangled type name to its last part: foo::Bar gives Bar. If demangling fails the input
// is used as it is, and free accepts the null left in d.
std::string OxPoolList::unqualified(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string s = (status == 0 && d) ? d : mangled;
  std::free(d);
  auto p = s.rfind("::");
  return p == std::string::npos ? s : s.substr(p + 2);
}

OxPoolList::OxPoolList(tc::GameObject* parentObject) {
  tc::Engine& e = parentObject ? parentObject->engine() : tc::Engine::current();
  poolHolder = e.createObject(name + " Pool", parentObject);
}

OxPoolList::~OxPoolList() {
  // A loader still feeding this list would wait for copies that can no longer be made.
  if (loader_) loader_->Abort();
}

std::shared_ptr<OxLoader> OxPoolList::Initialize(const std::string& modelPath, int maxAmount, bool hardCapped,
                                                 int loadPerFrame) {
  model = modelPath;
  isHardCapped = hardCapped;
  name = tc::Resources::baseName(modelPath);
  // The constructor ran before the model was known, so the holder gets its proper name here.
  if (tc::GameObject* h = poolHolder.get()) h->name = name + " Pool";
  freeObjects.clear();
  activeObjects.clear();
  // With 0 per frame the copies are made before this returns, and the null result means there is
  // no loader to wait for.
  if (loadPerFrame == 0) {
    for (int i = 0; i < maxAmount; ++i) CreateNewActiveObject();
    return nullptr;
  }
  loader_ = std::make_shared<OxLoader>();
  loader_->Set(0, loadPerFrame, maxAmount, OX_BIND(VoidDelegate, this, &OxPoolList::VoidCreateNewActiveObject));
  return loader_;
}

// The new copy is hidden and filed as free, whatever the method name says; GetNew takes it off
// that list again when it needs it at once.
OxPoolObject* OxPoolList::CreateNewActiveObject() {
  tc::GameObject* holder = poolHolder.get();
  if (!holder) return nullptr;
  tc::GameObject* copy = holder->engine().instantiate(model, holder);
  if (!copy) return nullptr;
  copy->name = name + " " + std::to_string(objectCount);
  ++objectCount;
  auto* po = copy->addComponent<OxPoolObject>();
  po->SetPoolInfo(*this, copy->name);
  for (auto& c : copy->components())
    if (auto* ox = dynamic_cast<OxObject*>(c.get())) ox->InitializeDelegates();
  freeObjects.emplace_back(po);
  if (copy->transform().parentObject() != holder) copy->transform().setParent(holder);
  return po;
}

tc::GameObject* OxPoolList::GetNew() {
  pruneDead(freeObjects);
  OxPoolObject* po = nullptr;
  if (!freeObjects.empty()) {
    po = freeObjects.front().get();
    freeObjects.erase(freeObjects.begin());
  } else if (isHardCapped) {
    po = RecycleActiveObject();
  } else {
    po = CreateNewActiveObject();
    if (po) std::erase_if(freeObjects, [po](const tc::Ref<OxPoolObject>& r) { return r.get() == po; });
  }
  if (!po) return nullptr;
  activeObjects.emplace_back(po);
  po->Activate();
  return po->gameObject();
}

// Takes the copy that has been out longest. With A, B, C active, GetNew returns A and leaves B, C,
// A, so repeated calls go round.
OxPoolObject* OxPoolList::RecycleActiveObject() {
  pruneDead(activeObjects);
  if (activeObjects.empty()) return nullptr;
  OxPoolObject* po = activeObjects.front().get();
  activeObjects.erase(activeObjects.begin());
  po->Recycle();
  return po;
}

void OxPoolList::SwitchToFree(OxPoolObject* object) {
  std::erase_if(activeObjects, [object](const tc::Ref<OxPoolObject>& r) { return r.get() == object; });
  freeObjects.emplace_back(object);
  tc::GameObject* holder = poolHolder.get();
  if (holder && object->gameObject()->transform().parentObject() != holder)
    object->gameObject()->transform().setParent(holder);
}

void OxPoolList::DeactivateAll() {
  // Deactivate calls SwitchToFree, which erases from activeObjects, so the walk needs its own
  // copy.
  auto handedOut = activeObjects;
  for (auto it = handedOut.rbegin(); it != handedOut.rend(); ++it)
    if (OxPoolObject* po = it->get()) po->Deactivate();
  activeObjects.clear();
}
