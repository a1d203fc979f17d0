#include "server/server.h"

#ifndef TC_AVATAR_DIR
#define TC_AVATAR_DIR ""
#endif

namespace tc::server {

// Accounts share the store's target and guard the leaderboard's posts.
void Server::startAccounts() {
  AccountOptions options = config_.accounts;
  if (options.avatarDir.empty()) options.avatarDir = TC_AVATAR_DIR;
  accounts_ = std::make_unique<Accounts>(openAccountStore(config_.db), options, log_);
  Accounts* accounts = accounts_.get();
  leaderboard_->setPostCheck(
      [accounts](const Form& form, const std::string& id) { return accounts->checkPost(form, id); });
}

}  // namespace tc::server
