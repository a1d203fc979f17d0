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
#include "tc/http.h"
#include "tc/object.h"

struct StoredAccount {
  std::string id;
  std::string name;
  int avatar = 0;
  std::string friendCode;
  std::string token;
};

class AccountKit : public ISocialKit, public std::enable_shared_from_this<AccountKit> {
 public:
  static constexpr const char* kFileName = "account.json";
  static constexpr int kAvatarCount = 12;
  static constexpr size_t kNameChars = 20;
  using Done = std::function<void(const std::string& error)>;  // "" when it worked

  // An empty dataDir keeps nothing (a run without a data folder cannot sign in).
  explicit AccountKit(std::filesystem::path dataDir);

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
  void submitSignIn(const std::string& name, int avatar, Done done);
  void cancelSignIn();

  void rename(const std::string& name, int avatar, Done done);
  void addFriend(const std::string& code, std::function<void(const std::string& error, const std::string& name)> done);
  void removeFriend(const std::string& code, Done done);
  // Forgets the account on this device (the server keeps it and its scores).
  void signOut();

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
  bool save(const StoredAccount& account);
  void endLogin(bool loggedIn);

  std::filesystem::path file_;
  std::optional<StoredAccount> account_;
  std::function<void(bool)> pendingLogin_;
  std::vector<Pending> pending_;
  long timeoutMs_ = 15000;
};

// Keeps an AccountKit's requests moving: one per engine, on a holder object kept across scenes.
class AccountKitPump : public tc::Component {
 public:
  std::weak_ptr<AccountKit> kit;
  void update() override;
};
