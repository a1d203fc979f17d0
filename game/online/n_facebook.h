#pragma once
// The social login: initialises the kit, logs the player in and reads the profile and the
// picture, in whichever order they come. While the kit's own screen covers the game, the game's
// time stands still.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "social_kit.h"
#include "tc/object.h"

class NFacebook : public tc::Component {
 public:
  static tc::Ref<NFacebook> Instance;
  // Whether the device can reach a network at all; without one Login does nothing.
  static std::function<bool()> hasNetwork;

  std::function<void()> callback;  // what to do once the login's profile is complete
  std::vector<std::string> perms{"public_profile", "email"};
  std::shared_ptr<ISocialKit> kit;  // null: the leaderboard client's

  void awake() override;
  void onDestroy() override;

  void Login(std::function<void()> callback);
  void GetProfile();

  // Kit handlers.
  void OnInitComplete();
  void OnHideUnity(bool isGameShown);
  void AuthCallback(bool loggedIn);
  void ProfileCallback(const GraphResult& result);
  void PictureCallback(const GraphResult& result);

 private:
  ISocialKit* socialKit() const;
  // Runs the login's callback, or else posts the total.
  void FinishLogin();
  bool profileArrived_ = true;
  bool pictureWaits_ = false;
};

// The login button, picture and name of a signed-in player.
class NFacebookManager : public tc::Component {
 public:
  static tc::Ref<NFacebookManager> Instance;
  tc::Ref<tc::GameObject> image;
  tc::Ref<tc::GameObject> buttonLogin;
  tc::Ref<tc::GameObject> name;

  void awake() override;
  void SetLogin(bool isLogin);
};
