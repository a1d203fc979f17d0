#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/account_store.h"
#include "server/form.h"
#include "server/leaderboard.h"
#include "server/rate_limiter.h"
#include "server/request_log.h"

namespace tc::server {

struct AccountOptions {
  // Refuse every post that does not carry the token of the id it names.
  bool requireToken = false;
  int registersPerMinute = 1;  // per peer address; 0 turns the limit off
  int registerBurst = 5;
  std::string avatarDir;  // holds 0.png ... (avatarCount-1).png
  int avatarCount = 12;
  size_t friendsMax = 200;
};

// The game's own social kit: accounts with a secret token, friend codes and
// the avatar pictures, on the same base path as the leaderboard's endpoints.
class Accounts {
 public:
  Accounts(std::unique_ptr<AccountStore> store, AccountOptions options, RequestLog& log);

  // A form endpoint of ours, e.g. "Register.php".
  static bool isEndpoint(std::string_view name);
  // "avatars/N.png".
  static bool isAvatarPath(std::string_view name);

  Reply handle(std::string_view name, std::string_view body, const std::string& peer);
  Reply avatar(std::string_view name) const;

  // Decides whether a leaderboard post under `id` may go ahead: an empty
  // result lets it through, otherwise the refusal to answer.
  std::optional<Reply> checkPost(const Form& form, const std::string& id);

  // The name rule of every endpoint (isDisplayName in fields.h).
  static bool isDisplayName(std::string_view name);
  // "abcd-2345", "ABCD2345" and "abcd 2345" all read as "ABCD2345".
  static std::optional<std::string> normaliseFriendCode(std::string_view code);

 private:
  Reply registerAccount(const Form& form, const std::string& peer);
  Reply profile(const Form& form);
  Reply rename(const Form& form);
  Reply addFriend(const Form& form);
  Reply removeFriend(const Form& form);
  Reply friendList(const Form& form);

  // The account whose token the form carries, or the reply that refuses it.
  std::variant<Account, Reply> signedIn(const Form& form);
  // The account the form's "code" names (none when no one has it), or the refusal of a bad code.
  std::variant<std::optional<Account>, Reply> byCode(const Form& form, const Account& me);

  std::unique_ptr<AccountStore> store_;
  AccountOptions options_;
  RequestLog& log_;
  RateLimiter registerLimiter_;
  std::map<int, std::string> pictures_;
};

}  // namespace tc::server
