#pragma once
// The leaderboard client: seven form posts to the score server, each a step sequence that
// polls its request and hands the reply text, unchanged, to the handler the screen set.
//
//   db->GetData([panel = tc::Ref<Panel>(this)](const std::string& text) {
//     if (panel) panel->ListDataGlobal(text);
//   }, 100);
//
// Replies may come after the screen that asked is gone: bind handlers through a Ref.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "social_kit.h"
#include "tc/coroutine.h"
#include "tc/http.h"
#include "tc/object.h"
#include "tc/settings.h"

class NDatabase : public tc::Component {
 public:
  using StringCallback = std::function<void(const std::string&)>;
  using VoidCallback = std::function<void()>;

  // Settings-store key (a string) that points the game at another server, e.g.
  // "https://scores.example.org/tumblecrate/".
  static constexpr const char* kServerUrlKey = "serverUrl";
  static constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8080/";

  // The base address every endpoint hangs off; always ends with "/".
  static std::string serverUrl;
  static tc::Ref<NDatabase> Instance;

  // Picks the base address ahead of the settings store (the command line's --server).
  // A missing final "/" is added. False, and nothing changes, unless it is an http(s) address.
  static bool setServerUrl(const std::string& url);
  // Forgets a chosen address: the default, or the settings store once a client is created.
  static void resetServerUrl();
  // The address the settings store (or else the default) names; ignores a bad stored value.
  static std::string serverUrlFromSettings(const tc::Settings& settings);

  std::string linkPost;
  std::string linkGet;
  std::string linkGetFriend;
  std::string linkMyRank;
  std::string linkLoadData;
  std::string linkPostScoreLevel;
  std::string linkGetLevelTopScore;

  float maxTime = 10;        // seconds of short polling before just waiting for the reply
  float requestTime = 0.1f;  // polling interval, scaled seconds
  // The transport gives up after this long, so a server that never answers ends the request.
  long requestTimeoutMs = 15000;

  // One pending handler per request kind; a second request of a kind replaces it.
  StringCallback callbackGetData;
  StringCallback callbackGetDataFriend;
  StringCallback callbackGetDataMyrank;
  StringCallback callbackGetLoadData;
  StringCallback callbackLevelTopScore;
  VoidCallback callbackPostData;
  VoidCallback callbackPostLevelScore;

  // Ids sent with the friends request: the player's and the friends' of the latest view, each
  // once (a view starts the list afresh).
  std::vector<std::string> listFB;

  // The social network; null reads as "not logged in".
  std::shared_ptr<ISocialKit> socialKit;
  // The device identifier sent with posts; the engine's unless replaced (tests, other stores).
  std::function<std::string()> deviceIdSource;
  // The player-record load that a login runs after posting the total; the profile code sets it.
  VoidCallback loadPlayerRecord;

  void awake() override;
  void onDestroy() override;

  // Step sequences: start them with startCoroutine, or through the starters below.
  // `confirms`: the reply runs callbackPostData; a post of its own (a total caught up after a
  // sign-in) leaves the handler to the post it belongs to.
  tc::Task PostScore(bool confirms = true);
  // `confirms`: a "Done" runs callbackPostLevelScore, the caller's (PostScoreLevel); posts of
  // their own (the bests caught up after a sign-in) leave it to the post it belongs to.
  tc::Task _PostScoreLevel(int level, int score, bool confirms = true);
  tc::Task GetScore(int limitGlobal);
  tc::Task GetMyRank();
  tc::Task GetLoadData();
  // The player's record for a caller of its own: the reply goes to `done`, and the handler that
  // GetDataLoadData keeps for its caller stays as it is.
  tc::Task LoadRecord(StringCallback done);
  tc::Task GetScoreFriend(int limitFriend);
  tc::Task _GetLevelTopScore(int level);

  // Starters: store the handler, then start the matching step sequence.
  void PostData(VoidCallback callback);
  void GetData(StringCallback callback, int limitGlobal);
  void GetDataMyRank(StringCallback callback);
  void GetDataLoadData(StringCallback callback);
  void GetLevelTopScore(int level, StringCallback callback);
  void PostScoreLevel(int level, int score, VoidCallback callback);
  void GetDataFriend(StringCallback callback);

  // After a social login: post the total and load the player's record.
  void LoginFacebook();
  // The friends flow: ask the social network for the friends, then the server for their scores.
  void GetScoreFBDB();
  void GetFriendListFB(const GraphResult& result);

  // plainText + "#;#" + k, as UTF-8, in standard Base64.
  static std::string Base64Encode(const std::string& plainText, int64_t k);

  // Rebuilds the endpoint addresses from serverUrl.
  void refreshLinks();
  bool isLoggedIn() const;

 private:
  // The shared loop: post, poll every requestTime for up to maxTime, then wait for the end.
  // `reply` is the reply text, or "" when the request failed.
  // `status` (when given) is the reply's HTTP status, 0 when none came.
  tc::Task request(std::string url, tc::FormFields form, std::string& reply, long* status = nullptr);
  // A post that carried the token was refused: the kit checks whether the account is still known.
  void noteRefusal(long status) const;
  std::string deviceId();
  // Posts carry the account's token (in the body) when the kit has one.
  void addToken(tc::FormFields& form) const;
  static bool chosenByCaller_;
};
