#pragma once
// Our own face of the social network: what the game asks of it, whatever kit serves it.
// The desktop build and the tests plug in their own; none at all means "not logged in".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tc/texture.h"

enum class GraphMethod { Get, Post, Delete };

struct GraphResult {
  std::string error;                     // empty when the request worked
  std::string rawResult;                 // the reply text (JSON for data requests)
  std::shared_ptr<tc::Texture> texture;  // picture requests only
};

class ISocialKit {
 public:
  virtual ~ISocialKit() = default;
  virtual bool isLoggedIn() const = 0;
  // A Graph request such as "/me?fields=friends.limit(500)". The result arrives on the main
  // thread, in this call or in a later frame.
  virtual void graphRequest(const std::string& query, GraphMethod method,
                            std::function<void(const GraphResult&)> onResult) = 0;

  // Logs in with these read permissions, showing the kit's own screen when it must; the
  // result tells whether the player is logged in now.
  virtual void logInWithReadPermissions(
      const std::vector<std::string>& /*perms*/,
      std::function<void(bool loggedIn)>
          onResult) {  // NOLINT(performance-unnecessary-value-param): kits that override this keep the callback
    onResult(isLoggedIn());
  }
  // The current access token's user id and granted permissions.
  virtual std::string userId() const { return {}; }
  virtual std::vector<std::string> grantedPermissions() const { return {}; }
  // The public address of the player's picture, for other players' lists.
  virtual std::string pictureUrl() const { return {}; }
  // The secret the score server checks on posts; "" when the kit has none. Sent in the body
  // of a post only: never logged, never in an address.
  virtual std::string accessToken() const { return {}; }

  // Forgets the player's account on this device.
  virtual void signOut() {}
  // A post carrying the token was refused: the kit checks with the server whether it still
  // knows the account (and, when it does not, says so through onAccountUnknown).
  virtual void checkAccount() {}

  // Told false when the kit's own screen covers the game, true once the game shows again.
  std::function<void(bool gameShown)> onGameShown;
  // The server does not know the signed-in account (its store was reset, or it is another
  // server): the kit has let it go, and the game signs the player out with this message.
  std::function<void(const std::string& message)> onAccountUnknown;
  // The kit holds a new account, told inside the tc::Change that stores it, so what the game
  // keeps about the player changes in the same write.
  std::function<void(const std::string& id)> onSignedIn;
};
