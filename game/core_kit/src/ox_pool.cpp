/*
 * Keeps one pool list per model name, all under a single holder object that survives scene loads.
 * AddPoolList registers a list and starts filling it, GetNew hands copies out by name, and Clear
 * throws away lists, holder and copies before making a fresh holder, so lists must be declared
 * again afterwards.
 */
#include "core_kit/ox_pool.h"

#include "core_kit/ox_loader.h"
#include "tc/engine.h"
#include "tc/log.h"

OxPool::~OxPool() {
  // Lists first: their loaders stop while the registry may still be there.
  activeListDictionary.clear();
}

void OxPool::makeHolder() {
  tc::Engine& e = tc::Engine::current();
  tc::GameObject* holder = e.createObject("Pool Holder");
  e.dontDestroyOnLoad(holder);
  poolHolder = holder;
}

std::shared_ptr<OxLoader> OxPool::AddPoolList(const PoolEntry& entry) {
  if (!poolHolder) makeHolder();
  // The key is the base name of the model path, so two models sharing a base name count as one
  // declaration.
  const std::string listName = tc::Resources::baseName(entry.model);
  if (activeListDictionary.count(listName)) {
    tc::logError("Pool list \"" + listName + "\" is declared twice; the second is ignored");
    return nullptr;
  }
  auto list = std::make_shared<OxPoolList>(poolHolder.get());
  activeListDictionary[listName] = list;
  return list->Initialize(entry.model, entry.maxAmount, entry.isHardCapped, entry.loadPerFrame);
}

tc::GameObject* OxPool::GetNew(const std::string& modelName) {
  OxPool& pool = Singleton();
  auto it = pool.activeListDictionary.find(modelName);
  if (it == pool.activeListDictionary.end()) return nullptr;
  return it->second->GetNew();
}

void OxPool::DeactivateAll() {
  for (auto& [name, list] : activeListDictionary) list->DeactivateAll();
}

void OxPool::Deactivate(const std::string& modelName) {
  auto it = activeListDictionary.find(modelName);
  if (it != activeListDictionary.end()) it->second->DeactivateAll();
}

void OxPool::Clear() {
  // Deactivate callbacks run while the lists and copies still exist.
  DeactivateAll();
  activeListDictionary.clear();
  if (tc::GameObject* old = poolHolder.get()) old->engine().destroy(old);
  makeHolder();
}
