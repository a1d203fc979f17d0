/*
 * Posts forms to the score server and passes the reply text to one stored handler per request
 * kind. A starter such as GetData stores the handler and starts a coroutine, which builds the form
 * and awaits request(); that shared step posts, waits and gives back the text, or "" on failure,
 * before the coroutine consumes the handler. The friends flow has a stage before this: the social
 * kit's reply fills listFB, which GetScoreFriend then sends. The endpoint links are copies built
 * from the static serverUrl, so refreshLinks has to follow each change of it.
 */
#include "n_database.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "n_profile_manager.h"
#include "online_codec.h"
#include "tc/base64.h"
#include "tc/engine.h"
#include "tc/engine_statics.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/single_instance.h"

std::string NDatabase::serverUrl = NDatabase::kDefaultServerUrl;
tc::Ref<NDatabase> NDatabase::Instance;
// Set while an address accepted by setServerUrl is in force; awake then leaves the settings store
// unread.
bool NDatabase::chosenByCaller_ = false;

namespace {

// An address chosen for one engine (the command line's) is not the next engine's.
const bool kServerUrlResets = tc::resetWithEachEngine(&NDatabase::resetServerUrl);

// An http(s) base address with a final "/", or "" when the text is not one.
std::string normalisedBase(const std::string& url) {
  std::string_view rest;
  if (url.rfind("http://", 0) == 0)
    rest = std::string_view(url).substr(7);
  else if (url.rfind("https://", 0) == 0)
    rest = std::string_view(url).substr(8);
  else
    return {};
  if (rest.empty() || rest.front() == '/') return {};
  // Only bytes 0x21 to 0x7E pass, so spaces, control characters and non-ASCII letters make the
  // whole text invalid.
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F) return {};
  return url.back() == '/' ? url : url + "/";
}

// Takes the pending handler out first, so one that starts the next request of its kind keeps it.
template <class Fn, class... Args>
void consume(Fn& slot, Args&&... args) {
  if (!slot) return;
  // exchange rather than a plain move: a moved-from std::function has an unspecified state, while
  // nullptr makes the next consume of this slot a no-op.
  Fn fn = std::exchange(slot, nullptr);
  fn(std::forward<Args>(args)...);
}

// Logs the parts between colons one by one: "Done:5:7" gives "Done", "5" and "7". A reply without
// a colon is logged whole.
void logColonParts(const std::string& reply) {
  size_t pos = 0;
  while (true) {
    size_t end = reply.find(':', pos);
    tc::logDebug(reply.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
}

// A prefix test: "Done" and "Done:12" both pass. rfind with position 0 looks at the start only.
bool isDone(const std::string& reply) { return reply.size() > 3 && reply.rfind("Done", 0) == 0; }

// False both for a failed request, which leaves "", and for a server answer of "null". Callers
// that test this return early, and their handler stays in its slot until a later request uses or
// replaces it.
bool hasData(const std::string& reply) { return !reply.empty() && reply != "null"; }

// A request that failed in transport has an error text; any other is described by its HTTP status,
// with up to 200 bytes of the body, so that a long error page does not fill the log.
std::string describeFailure(const tc::HttpRequest& r) {
  std::string why = r.state == tc::HttpRequest::State::Failed ? r.error : "HTTP " + std::to_string(r.status);
  if (r.state == tc::HttpRequest::State::Done && !r.response.empty()) why += ": " + r.response.substr(0, 200);
  return "Leaderboard request to " + r.url + " failed: " + why;
}

}  // namespace

bool NDatabase::setServerUrl(const std::string& url) {
  std::string base = normalisedBase(url);
  if (base.empty()) {
    tc::logWarning("Leaderboard server address is not an http(s) address: " + url);
    return false;
  }
  // Reached only with a valid address, so a refused one leaves the address, the flag and the links
  // alone. A live client's links are rebuilt at once; a request already running keeps its own copy
  // of the URL.
  serverUrl = base;
  chosenByCaller_ = true;
  if (Instance) Instance->refreshLinks();
  return true;
}

void NDatabase::resetServerUrl() {
  serverUrl = kDefaultServerUrl;
  chosenByCaller_ = false;
  if (Instance) Instance->refreshLinks();
}

std::string NDatabase::serverUrlFromSettings(const tc::Settings& settings) {
  // A missing key is the normal case and gets the default without a warning; only a stored but
  // unusable value is logged.
  if (!settings.hasKey(kServerUrlKey)) return kDefaultServerUrl;
  std::string stored = settings.getString(kServerUrlKey);
  std::string base = normalisedBase(stored);
  if (base.empty()) {
    tc::logWarning(std::string("Setting \"") + kServerUrlKey + "\" is not an http(s) address; using " +
                   kDefaultServerUrl);
    return kDefaultServerUrl;
  }
  return base;
}

void NDatabase::awake() {
  // The client of an earlier scene stays; a copy removes only itself.
  if (!tc::claimSingleInstance(this, Instance, tc::CopyRemoval::Component)) return;
  // An address set by the caller outranks the stored one. This has to be settled before
  // refreshLinks copies serverUrl into the links.
  if (!chosenByCaller_) serverUrl = serverUrlFromSettings(engine().settings());
  refreshLinks();
}

void NDatabase::onDestroy() {
  // A removed copy is destroyed too; the test keeps it from clearing the reference to the client
  // that stays.
  if (Instance.get() == this) Instance.reset();
}

void NDatabase::refreshLinks() {
  linkPost = serverUrl + "PostData.php";
  linkGet = serverUrl + "GetDataWorld.php";
  linkGetFriend = serverUrl + "GetDataFriend.php";
  linkMyRank = serverUrl + "GetMyRank.php";
  linkLoadData = serverUrl + "GetLoadData.php";
  linkPostScoreLevel = serverUrl + "PostLevelScore.php";
  linkGetLevelTopScore = serverUrl + "GetLevelTopScore.php";
}

void NDatabase::addToken(tc::FormFields& form) const {
  // Without a kit or a token the field is left out altogether rather than sent empty.
  std::string token = socialKit ? socialKit->accessToken() : std::string();
  if (!token.empty()) form.emplace_back("token", std::move(token));
}

// Only 400, 401 and 403 count as a refusal. Status 0 (no reply) and server errors such as 500 say
// nothing about the account, so an outage does not start a check. The token is read again here,
// after the reply, so nothing happens if it is gone by then.
void NDatabase::noteRefusal(long status) const {
  if ((status == 400 || status == 401 || status == 403) && socialKit && !socialKit->accessToken().empty())
    socialKit->checkAccount();
}

bool NDatabase::isLoggedIn() const { return socialKit && socialKit->isLoggedIn(); }

std::string NDatabase::deviceId() { return deviceIdSource ? deviceIdSource() : engine().deviceUniqueIdentifier(); }

std::string NDatabase::Base64Encode(const std::string& plainText, int64_t k) {
  // With plainText "250" and k 7 the encoded text is "250#;#7". Both post sequences also send k as
  // a field of its own, taken from the same clock reading.
  return tc::base64Encode(plainText + "#;#" + std::to_string(k));
}

// The url and form are taken by value so that they live in this coroutine across its waits. reply
// and status point into the caller, which must therefore stay suspended on this task until it
// ends.
tc::Task NDatabase::request(std::string url, tc::FormFields form, std::string& reply, long* status) {
  auto www = engine().http().postForm(url, std::move(form), requestTimeoutMs);
  bool reported = false;
  // A request can come back already failed. It is reported here, before any wait, and the flag
  // keeps the end of the sequence from logging it twice.
  if (www->isDone() && !www->succeeded()) {
    tc::logWarning(describeFailure(*www));
    reported = true;
  }
  // Adds up the intervals asked for, not measured time: with the defaults, 10 seconds at 0.1 each
  // make about a hundred polls.
  float runTime = 0;
  while (!www->isDone() && runTime < maxTime) {
    runTime += requestTime;
    co_await tc::wait::seconds(requestTime);
  }
  // No abort: the transport's own timeout ends a request that never answers.
  // The condition holds a plain pointer: www outlives the wait, and g++ 12 mishandles temporaries
  // that own something inside a co_await (a shared_ptr captured here was released twice).
  if (!www->isDone()) co_await tc::wait::until([request = www.get()] { return request->isDone(); });
  // 0 stands for "no HTTP reply", which noteRefusal does not take for a refusal.
  if (status) *status = www->state == tc::HttpRequest::State::Done ? www->status : 0;
  if (www->succeeded()) {
    reply = www->response;
  } else {
    // The body of an HTTP error goes to the log only. Callers see "", the same as for a lost
    // connection, and so never hand an error page to a handler as data.
    reply.clear();
    if (!reported) tc::logWarning(describeFailure(*www));
  }
}

tc::Task NDatabase::PostScore(bool confirms) {
  std::string device = deviceId();
  // Nothing is posted without a usable device id or before a profile id is known. This return
  // leaves callbackPostData pending.
  if (device == "Null" || NProfileManager::id.empty()) co_return;
  tc::logLine("PostScore");
  // One reading serves both the encoded score and the "k" field, so the two carry the same number.
  int64_t k = online::utcTicksNow();
  tc::FormFields form{
      {"table", "user"},
      {"avatar", NProfileManager::avatarUrl},
      {"facebookID", NProfileManager::id},
      {"score", Base64Encode(std::to_string(NProfileManager::score), k)},
      {"k", std::to_string(k)},
      {"name", NProfileManager::name},
      {"email", NProfileManager::email},
      {"idDevice", device},
  };
  addToken(form);
  std::string reply;
  long status = 0;
  co_await request(linkPost, std::move(form), reply, &status);
  noteRefusal(status);
  // Runs whatever the reply was, a failed post included, unlike the level post, which waits for a
  // "Done".
  if (confirms) consume(callbackPostData);
  tc::logDebug(reply);
  if (isDone(reply) && isLoggedIn()) logColonParts(reply);
}

tc::Task NDatabase::_PostScoreLevel(int level, int score, bool confirms) {
  if (!isLoggedIn()) {
    // Signed out, no reply will ever come, so the waiting caller is released at once.
    if (confirms) consume(callbackPostLevelScore);
    tc::logDebug("FB.IsLoggedIn False");
    co_return;
  }
  std::string device = deviceId();
  if (device == "Null") co_return;
  tc::logLine("PostScoreLevel" + std::to_string(score));
  int64_t k = online::utcTicksNow();
  tc::FormFields form{
      {"table", "hightscorelevel"},
      {"facebookID", NProfileManager::id},
      {"avatar", NProfileManager::avatarUrl},
      {"name", NProfileManager::name},
      {"score", Base64Encode(std::to_string(score), k)},
      {"k", std::to_string(k)},
      {"level", std::to_string(level)},
  };
  // The game just won, posted with its record: the server replays it and marks the score proved.
  // Other posts (older bests the server lacks) go without one and stay unproved.
  if (!NProfileManager::currentLevelRecord.empty() && level == NProfileManager::currentLevel &&
      score == NProfileManager::currentScoreLevel) {
    // After winning level 7 with 1200, a post of (7, 1200) carries the record while (7, 900) does
    // not. The values are read before the first wait, so a game started during the request can not
    // change what is sent.
    form.push_back({"stars", std::to_string(NProfileManager::currentLevelStars)});
    form.push_back({"won", "1"});
    // Base64 keeps the form field plain text whatever bytes the record holds.
    form.push_back({"record", tc::base64Encode(NProfileManager::currentLevelRecord)});
  }
  addToken(form);
  std::string reply;
  long status = 0;
  co_await request(linkPostScoreLevel, std::move(form), reply, &status);
  noteRefusal(status);
  tc::logDebug(reply);
  // Only a confirmed post lets the screen go on to list the level.
  if (isDone(reply) && isLoggedIn()) {
    logColonParts(reply);
    // On any other reply the handler stays pending until another confirming post runs it or
    // PostScoreLevel replaces it.
    if (confirms) consume(callbackPostLevelScore);
  }
}

tc::Task NDatabase::GetScore(int limitGlobal) {
  std::string reply;
  // The read requests carry no token and ask for no status, so a refused one never leads to an
  // account check.
  tc::FormFields form{{"table", "user"}, {"limit", std::to_string(limitGlobal)}};
  co_await request(linkGet, std::move(form), reply);
  if (!hasData(reply)) co_return;
  tc::logDebug(reply);
  consume(callbackGetData, reply);
}

tc::Task NDatabase::GetMyRank() {
  std::string reply;
  tc::FormFields form{{"table", "user"}, {"facebookID", NProfileManager::id}};
  co_await request(linkMyRank, std::move(form), reply);
  if (!hasData(reply)) co_return;
  tc::logDebug(reply);
  consume(callbackGetDataMyrank, reply);
}

tc::Task NDatabase::GetLoadData() {
  std::string reply;
  tc::FormFields form{{"table", "user"}, {"facebookID", NProfileManager::id}};
  co_await request(linkLoadData, std::move(form), reply);
  tc::logDebug(reply);
  // Runs for "" and "null" as well, unlike GetScore: LoadDataDB needs to see "null" to know that
  // the player has no record yet.
  consume(callbackGetLoadData, reply);
}

tc::Task NDatabase::LoadRecord(StringCallback done) {
  std::string reply;
  tc::FormFields form{{"table", "user"}, {"facebookID", NProfileManager::id}};
  co_await request(linkLoadData, std::move(form), reply);
  // done is called on failure too, with "", so the caller has to tell that apart from a record.
  if (done) done(reply);
}

tc::Task NDatabase::GetScoreFriend(int limitFriend) {
  tc::logDebug("GetScoreFriend");
  // Joins the ids with commas: "5" and "9" become "5,9". This is done before the first wait,
  // because a later view clears listFB.
  std::string list;
  for (size_t i = 0; i < listFB.size(); ++i) {
    if (i) list += ',';
    list += listFB[i];
  }
  std::string reply;
  tc::FormFields form{{"table", "user"}, {"limit", std::to_string(limitFriend)}, {"fb_list", list}};
  co_await request(linkGetFriend, std::move(form), reply);
  tc::logDebug(reply);
  if (!hasData(reply)) co_return;
  consume(callbackGetDataFriend, reply);
}

tc::Task NDatabase::_GetLevelTopScore(int level) {
  std::string reply;
  tc::FormFields form{{"table", "hightscorelevel"}, {"level", std::to_string(level)}};
  co_await request(linkGetLevelTopScore, std::move(form), reply);
  tc::logDebug(reply);
  consume(callbackLevelTopScore, reply);
}

void NDatabase::PostData(VoidCallback callback) {
  // The handler is stored before the start, so the sequence finds it however soon it reaches
  // consume. The other starters keep the same order.
  callbackPostData = std::move(callback);
  startCoroutine(PostScore());
}

void NDatabase::GetData(StringCallback callback, int limitGlobal) {
  callbackGetData = std::move(callback);
  startCoroutine(GetScore(limitGlobal));
}

void NDatabase::GetDataMyRank(StringCallback callback) {
  callbackGetDataMyrank = std::move(callback);
  startCoroutine(GetMyRank());
}

void NDatabase::GetDataLoadData(StringCallback callback) {
  callbackGetLoadData = std::move(callback);
  startCoroutine(GetLoadData());
}

void NDatabase::GetLevelTopScore(int level, StringCallback callback) {
  callbackLevelTopScore = std::move(callback);
  startCoroutine(_GetLevelTopScore(level));
}

void NDatabase::PostScoreLevel(int level, int score, VoidCallback callback) {
  callbackPostLevelScore = std::move(callback);
  startCoroutine(_PostScoreLevel(level, score));
}

void NDatabase::GetDataFriend(StringCallback callback) {
  // The handler waits through two stages here. If the kit is missing or its reply is unusable, the
  // server is never asked and the handler is not called.
  callbackGetDataFriend = std::move(callback);
  GetScoreFBDB();
}

void NDatabase::LoginFacebook() {
  // The post and the record load run side by side; the load does not wait for the post's reply.
  startCoroutine(PostScore());
  if (loadPlayerRecord) loadPlayerRecord();
}

void NDatabase::GetScoreFBDB() {
  if (!socialKit) {
    tc::logWarning("GetScoreFBDB: no social network");
    return;
  }
  // The Ref lets the answer arrive after this component is destroyed, in which case it is dropped.
  socialKit->graphRequest("/me?fields=friends.limit(500)", GraphMethod::Get,
                          [self = tc::Ref<NDatabase>(this)](const GraphResult& result) {
                            if (self) self->GetFriendListFB(result);
                          });
}

void NDatabase::GetFriendListFB(const GraphResult& result) {
  if (!result.error.empty()) {
    tc::logWarning("GetFriendListFB: " + result.error);
    return;
  }
  // The tests run left to right, so a key is indexed only after contains has found it. On this
  // non-const value, operator[] would otherwise insert a missing key.
  auto json = tc::parseJson(result.rawResult);
  if (json.is_discarded() || !json.is_object() || !json.contains("friends") || !json["friends"].is_object() ||
      !json["friends"].contains("data") || !json["friends"]["data"].is_array()) {
    tc::logWarning("GetFriendListFB: no friends list in the reply");
    return;
  }
  const auto& friends = json["friends"]["data"];
  // By default dump throws on invalid UTF-8; the replace handler substitutes such bytes, so a
  // friend's odd name can not end the flow.
  for (const auto& entry : friends) tc::logDebug(entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  tc::logDebug(NProfileManager::id);
  // Each view asks for this view's players, each once: a list that grew with every view would
  // soon be refused by the server.
  listFB.clear();
  // An id holding a comma would read as two in the joined list, so it is dropped, as are empty ids
  // and repeats. First-seen order is kept.
  auto addId = [this](const std::string& id) {
    if (!id.empty() && id.find(',') == std::string::npos && std::find(listFB.begin(), listFB.end(), id) == listFB.end())
      listFB.push_back(id);
  };
  // The player goes in first, and is asked for even when the friends list is empty.
  addId(NProfileManager::id);
  tc::logDebug("Found friends on FB, _friendCount ... " + std::to_string(friends.size()));
  for (const auto& entry : friends) {
    // Fresh for each entry: one that is malformed leaves "", which addId ignores.
    std::string id;
    if (entry.is_object() && entry.contains("id")) {
      const auto& v = entry["id"];
      // Ids are strings; a kit that hands out numbers still means the same id.
      if (v.is_string())
        id = v.get<std::string>();
      else if (v.is_number_integer())
        id = v.dump();
    }
    addId(id);
  }
  startCoroutine(GetScoreFriend(50));
}
