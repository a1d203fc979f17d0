#include "server/config_file.h"
#include "server/server.h"

#ifndef TC_AVATAR_DIR
#define TC_AVATAR_DIR ""
#endif
#ifndef TC_LEVELS_DIR
#define TC_LEVELS_DIR ""
#endif
#ifndef TC_INSTALLED_LEVELS_DIR
#define TC_INSTALLED_LEVELS_DIR "/usr/share/tumblecrate-server/levels"
#endif
#ifndef TC_INSTALLED_AVATAR_DIR
#define TC_INSTALLED_AVATAR_DIR "/usr/share/tumblecrate-server/avatars"
#endif

namespace tc::server {

// The levels to prove scores on: the build tree's program the source's, the installed one its copy.
void Server::startProver() {
  ProofOptions options = config_.proof;
  if (options.levelsDir.empty())
    options.levelsDir = defaultConfigFile().empty() ? TC_LEVELS_DIR : TC_INSTALLED_LEVELS_DIR;
  prover_ = std::make_unique<ScoreProver>(options);
  log_.note(prover_->load());
  leaderboard_->setProver(prover_.get());
}

// Accounts share the store's target and guard the leaderboard's posts.
void Server::startAccounts(int connections) {
  AccountOptions options = config_.accounts;
  // The build tree's program serves the pictures the build drew, the installed one its own copy.
  if (options.avatarDir.empty())
    options.avatarDir = defaultConfigFile().empty() ? TC_AVATAR_DIR : TC_INSTALLED_AVATAR_DIR;
  // On SQLite the accounts' writes join the posts' groups: one writer and one disk sync for both.
  GroupWriter writer;
  if (leaderboard_->commitsInGroups()) {
    Leaderboard* board = leaderboard_.get();
    writer = [board](std::function<void(sqlite3*)> write) { return board->writeInGroup(std::move(write)); };
  }
  accounts_ = std::make_unique<Accounts>(openAccountStore(config_.db, connections, std::move(writer)), options, log_);
  Accounts* accounts = accounts_.get();
  leaderboard_->setPostCheck(
      [accounts](const Form& form, const std::string& id) { return accounts->checkPost(form, id); });
}

}  // namespace tc::server
