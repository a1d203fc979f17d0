#include "n_profile_manager.h"

#include "tc/engine_statics.h"

std::string NProfileManager::id;
std::string NProfileManager::name;
std::string NProfileManager::email;
std::string NProfileManager::avatarUrl;
int NProfileManager::score = 9999;
int NProfileManager::currentLevel = 0;
int NProfileManager::currentScoreLevel = 0;

void NProfileManager::resetProfile() {
  id.clear();
  name.clear();
  email.clear();
  avatarUrl.clear();
  score = 9999;
  currentLevel = 0;
  currentScoreLevel = 0;
}

namespace {
const bool kProfileResets = tc::resetWithEachEngine(&NProfileManager::resetProfile);
}  // namespace
