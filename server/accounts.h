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
  // Every account request, per client address (registering counts here too); 0 turns it off.
  int requestsPerMinute = 240;
  int requestBurst = 60;
  // The requests that carry a token, per account.
  int accountRequestsPerMinute = 60;
  int accountBurst = 20;
  // Friend codes that match no one, per client address and per account: a code is 40 bits, and
  // this keeps guessing one of them out of reach. Once spent, AddFriend is refused whatever the code.
  int codeGuessesPerHour = 10;
  int codeGuessBurst = 10;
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

  // The per-address limit, asked on the event loop before a request is queued for the workers:
  // a refusal to answer at once, or nothing.
  std::optional<Reply> admit(const std::string& peer);
  // On a worker: it may wait for the store.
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
  Reply addFriend(const Form& form, const std::string& peer);
  Reply removeFriend(const Form& form);
  Reply friendList(const Form& form);

  // The account whose token the form carries, or the reply that refuses it. `limited`: the
  // request counts against its account's limit (an account request, not a score post).
  std::variant<Account, Reply> signedIn(const Form& form, bool limited = true);
  // The account the form's "code" names (none when no one has it), or the refusal of a bad code.
  std::variant<std::optional<Account>, Reply> byCode(const Form& form, const Account& me);

  std::unique_ptr<AccountStore> store_;
  AccountOptions options_;
  RequestLog& log_;
  RateLimiter registerLimiter_;
  RateLimiter addressLimiter_;
  RateLimiter accountLimiter_;    // by token hash, so before the store is asked
  RateLimiter guessesByAddress_;  // friend codes that matched no one
  RateLimiter guessesByAccount_;
  std::map<int, std::string> pictures_;
};

}  // namespace tc::server
