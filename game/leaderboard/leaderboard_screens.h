#pragma once
// The leaderboard screens' prefabs and their place in the game: the online managers, the
// leaderboard button and popup on the map, a level's top panel beside the start popup and the
// win popup, and the sign-in and account screens of our account kit.
#include <string>
#include <vector>

#include "tc/object.h"
#include "tc/ui.h"

namespace tc {
class Engine;
}

namespace leaderboard {
inline constexpr const char* kRowPrefab = "Prefabs/LeaderBoard/FriendPanel";
inline constexpr const char* kTopRowPrefab = "Prefabs/LeaderBoard/FriendPanelTop";
inline constexpr const char* kSignInName = "SignIn";

void registerPrefabs(tc::Engine& e);
// NDatabase, NProfileManager, NFacebook and the account kit, once per run, kept across scenes.
void ensureOnlineManagers(tc::Engine& e);
// The leaderboard button, and the level top panel that follows the level's start popup.
void addToMap(tc::Engine& e);
// The level top panel that follows the win popup.
void addToPlay(tc::Engine& e);
tc::GameObject* openLeaderboard(tc::Engine& e);
// The sign-in screen (while the kit asks for it), or the account screen to rename or sign out.
tc::GameObject* openSignIn(tc::Engine& e, bool account);
}  // namespace leaderboard

// The sign-in screen, and the same screen as the player's account (rename, sign out).
class SignInScreen : public tc::Component {
 public:
  bool accountMode = false;
  int avatar = 0;
  tc::Ref<tc::GameObject> field;  // has the TextField
  tc::Ref<tc::Text> errorText;
  tc::Ref<tc::Text> codeText;
  tc::Ref<tc::Text> okText, cancelText, titleText;
  std::vector<tc::Ref<tc::GameObject>> rings;

  void start() override;
  void SelectAvatar(int index);
  void Submit();
  void Cancel();
  void SignOut();
  // The close button: leaves without changing anything.
  void Close();

 private:
  void close();
  bool busy_ = false;
};
