#include "n_facebook.h"

#include <nlohmann/json.hpp>

#include "n_database.h"
#include "n_database_waiting.h"
#include "n_profile_manager.h"
#include "tc/engine.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/utf8.h"

tc::Ref<NFacebook> NFacebook::Instance;
tc::Ref<NFacebookManager> NFacebookManager::Instance;
std::function<bool()> NFacebook::hasNetwork = [] { return true; };

ISocialKit* NFacebook::socialKit() const {
  if (kit) return kit.get();
  return NDatabase::Instance ? NDatabase::Instance->socialKit.get() : nullptr;
}

void NFacebook::awake() {
  Instance = this;
  // Our kits are ready as soon as they exist: initialising is reading what the device stored.
  if (auto* k = socialKit()) {
    k->onGameShown = [self = tc::Ref<NFacebook>(this)](bool shown) {
      if (self) self->OnHideUnity(shown);
    };
    tc::Engine* e = &engine();
    k->onAccountUnknown = [e](const std::string& message) { NProfileManager::SignOut(*e, message); };
    k->onSignedIn = [e](const std::string& id) { NProfileManager::AdoptAccount(e->settings(), id); };
  }
  OnInitComplete();
}

void NFacebook::onDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void NFacebook::OnInitComplete() {
  ISocialKit* k = socialKit();
  bool loggedIn = k && k->isLoggedIn();
  tc::logDebug(std::string("FB.IsLoggedIn ") + (loggedIn ? "True" : "False"));
  if (loggedIn) GetProfile();
}

void NFacebook::OnHideUnity(bool isGameShown) { engine().time().timeScale = isGameShown ? 1.0f : 0.0f; }

void NFacebook::Login(std::function<void()> cb) {
  callback = std::move(cb);
  if (!hasNetwork()) return;
  ISocialKit* k = socialKit();
  if (!k) return;
  NDatabaseWaiting::Instance()->ShowWaiting();
  k->logInWithReadPermissions(perms, [self = tc::Ref<NFacebook>(this)](bool loggedIn) {
    if (self) self->AuthCallback(loggedIn);
  });
}

void NFacebook::AuthCallback(bool loggedIn) {
  if (!loggedIn) {
    tc::logDebug("User cancelled login");
    // The player said "not now": the game is theirs again at once, not after the busy limit.
    NDatabaseWaiting::Instance()->HideWaiting();
    return;
  }
  GetProfile();
  if (auto* k = socialKit())
    for (const auto& p : k->grantedPermissions()) tc::logDebug(p);
}

void NFacebook::GetProfile() {
  ISocialKit* k = socialKit();
  if (!k) return;
  tc::Ref<NFacebook> self(this);
  profileArrived_ = false;
  pictureWaits_ = false;
  k->graphRequest("/me?fields=name,email,id", GraphMethod::Get, [self](const GraphResult& r) {
    if (self) self->ProfileCallback(r);
  });
  k->graphRequest("/me/picture?type=square&height=200&width=200", GraphMethod::Get, [self](const GraphResult& r) {
    if (self) self->PictureCallback(r);
  });
}

void NFacebook::ProfileCallback(const GraphResult& result) {
  profileArrived_ = true;
  // A picture that came first waited for the id; it goes on now, whatever this result holds.
  struct Resume {
    NFacebook* self;
    ~Resume() {
      if (self->pictureWaits_) {
        self->pictureWaits_ = false;
        self->FinishLogin();
      }
    }
  } resume{this};
  if (!result.error.empty()) {
    tc::logWarning("Profile: " + result.error);
    return;
  }
  // Every member of its type, or the profile is not taken: the previous values stay.
  const auto j = tc::parseJson(result.rawResult);
  const auto isText = [&](const char* key) { return j.contains(key) && j[key].is_string(); };
  if (!j.is_object() || !isText("id") || j["id"].get<std::string>().empty() ||
      (j.contains("name") && !isText("name")) || (j.contains("email") && !isText("email"))) {
    tc::logWarning("Profile: the reply is not a profile: " + tc::textExcerpt(result.rawResult));
    return;
  }
  NProfileManager::name = isText("name") ? tc::validUtf8(j["name"].get<std::string>()) : "";
  NProfileManager::email = isText("email") ? tc::validUtf8(j["email"].get<std::string>()) : "nomail";
  NProfileManager::id = j["id"].get<std::string>();
  NProfileManager::AdoptAccount(engine().settings(), NProfileManager::id);
}

void NFacebook::PictureCallback(const GraphResult& result) {
  // A picture that did not come keeps the old one; the login still completes, or a first
  // sign-in would never post nor list anything.
  if (!result.texture)
    tc::logDebug(result.rawResult.empty() ? "Picture: " + result.error : result.rawResult);
  else
    NProfileManager::avatar = result.texture;
  if (auto* k = socialKit()) NProfileManager::avatarUrl = k->pictureUrl();
  // Posting before the id is known would be skipped, and a first sign-in would list nothing.
  if (!profileArrived_) {
    pictureWaits_ = true;
    return;
  }
  FinishLogin();
}

void NFacebook::FinishLogin() {
  if (callback) {
    auto cb = std::exchange(callback, nullptr);
    cb();
  } else if (NDatabase::Instance) {
    NDatabase::Instance->callbackPostData = nullptr;
    NDatabase::Instance->startCoroutine(NDatabase::Instance->PostScore());
  }
  // The level bests earned while offline or signed out go up now, with the sign-in itself.
  if (NProfileManager::Instance) NProfileManager::Instance->SyncRecord();
}

void NFacebookManager::awake() { Instance = this; }

void NFacebookManager::SetLogin(bool isLogin) {
  tc::logDebug(std::string("SetLogin ") + (isLogin ? "True" : "False"));
  if (!isLogin) return;
  if (buttonLogin) buttonLogin->setActive(false);
  if (image) image->setActive(true);
  if (name) name->setActive(true);
}
