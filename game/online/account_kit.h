#pragma once
// Our own social kit: a player account on the game's leaderboard server. Signing in asks for a
// display name and a picture (the sign-in screen, which the program plugs in), the server
// answers an id and a secret token, and both are kept in the data directory in a file only the
// player can read. "Logged in" means an account is stored on this device.
//
//   auto kit = std::make_shared<AccountKit>(engine.dataDir());
//   kit->presentSignIn = [] { /* open the sign-in screen */ };
//   db->socialKit = kit;
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "social_kit.h"
#include "tc/change.h"
#include "tc/http.h"
#include "tc/object.h"

struct StoredAccount {
  std::string id;
  std::string name;
  int avatar = 0;
  std::string friendCode;
  std::string token;
};

class AccountKit : public ISocialKit, public std::enable_shared_from_this<AccountKit>, public tc::SavedStore {
 public:
  static constexpr const char* kFileName = "account.json";
  static constexpr size_t kTokenChars = 64;
  // What the player reads when the server no longer knows the account.
  static constexpr const char* kUnknownAccountText =
      "The score server no longer knows your account, so you are signed out. Sign in again to play online.";
  static constexpr int kAvatarCount = 12;
  static constexpr size_t kNameChars = 20;
  using Done = std::function<void(const std::string& error)>;  // "" when it worked

  // An empty dataDir keeps nothing (a run without a data folder cannot sign in).
  explicit AccountKit(const std::filesystem::path& dataDir);
  ~AccountKit() override;

  bool isLoggedIn() const override { return account_.has_value(); }
  void graphRequest(const std::string& query, GraphMethod method,
                    std::function<void(const GraphResult&)> onResult) override;
  void logInWithReadPermissions(const std::vector<std::string>& perms,
                                std::function<void(bool loggedIn)> onResult) override;
  std::string userId() const override { return account_ ? account_->id : std::string(); }
  // No e-mail is ever asked for, so only the public profile is granted.
  std::vector<std::string> grantedPermissions() const override { return {"public_profile"}; }
  std::string pictureUrl() const override;
  std::string accessToken() const override { return account_ ? account_->token : std::string(); }

  // Opens the sign-in screen; it ends with submitSignIn (until one works) or cancelSignIn.
  std::function<void()> presentSignIn;
  bool signInPending() const { return static_cast<bool>(pendingLogin_); }
  void submitSignIn(const std::string& name, int avatar, const Done& done);
  void cancelSignIn();

  void rename(const std::string& name, int avatar, const Done& done);
  void addFriend(const std::string& code,
                 const std::function<void(const std::string& error, const std::string& name)>& done);
  // The same, telling a friend the player already had (nothing is posted then) from a new one.
  struct FriendAdded {
    std::string error;  // empty: the code is a friend's now
    std::string name;
    bool already = false;  // the code was a friend's before
  };
  void addFriendOnce(const std::string& code, const std::function<void(const FriendAdded&)>& done);
  void removeFriend(const std::string& code, const Done& done);
  // Forgets the account on this device (the server keeps it and its scores). Inside an open
  // tc::Change the file goes with the change.
  void signOut() override;
  // Asks the server about the account after a refusal; see ISocialKit.
  void checkAccount() override;
  // The server said it does not know the account: the file is kept aside (its token may still
  // open the account on the right server), the kit is signed out and onAccountUnknown told.
  void forgetUnknownAccount();

  // The account file's fields, each of its type; empty (and `why` says what is wrong) otherwise.
  static std::optional<StoredAccount> parseAccount(const std::string& text, std::string* why = nullptr);

  const std::optional<StoredAccount>& account() const { return account_; }
  const std::filesystem::path& file() const { return file_; }
  static std::string avatarUrl(int avatar);
  // The server's rule for display names: 1 to 20 characters, no control or invisible
  // formatting characters, no ';', no blank at either end.
  static bool isDisplayName(std::string_view name);
  // Takes blanks off both ends, so a name typed with a trailing space still passes.
  static std::string trimmed(std::string_view name);

  // Called by the holder component once a frame: hands finished requests their replies.
  void poll();

 private:
  struct Pending {
    std::shared_ptr<tc::HttpRequest> request;
    std::function<void(const tc::HttpRequest&)> onDone;
  };
  void post(const std::string& endpoint, tc::FormFields form, std::function<void(const tc::HttpRequest&)> onDone);
  void get(const std::string& url, std::function<void(const tc::HttpRequest&)> onDone);
  void track(std::shared_ptr<tc::HttpRequest> request, std::function<void(const tc::HttpRequest&)> onDone);
  void load();
  // Keeps `account` as the signed-in one and writes it (at once, or with the open change).
  bool save(const StoredAccount& account);
  void endLogin(bool loggedIn);
  // A reply to a post that carried the token: a refusal makes the kit check the account.
  void noteRefusal(const tc::HttpRequest& r);
  tc::FileContent currentContent() const override;
  void contentWritten(bool) override {}

  std::filesystem::path file_;
  std::optional<StoredAccount> account_;
  std::function<void(bool)> pendingLogin_;
  std::vector<Pending> pending_;
  long timeoutMs_ = 15000;
  bool checking_ = false;
};

// Keeps an AccountKit's requests moving: one per engine, on a holder object kept across scenes.
class AccountKitPump : public tc::Component {
 public:
  std::weak_ptr<AccountKit> kit;
  void update() override;
};
