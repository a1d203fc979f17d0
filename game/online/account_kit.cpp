/*
 * Keeps one player account on this device and speaks for it to the score server. The account is
 * read from its file at construction and changed by signing in, renaming, signing out or a server
 * reply that disowns it. Requests go through post() or get() into a pending list, and their
 * handlers run later from poll(), which a component on a lasting engine object calls each frame.
 * Handlers hold the kit weakly and look it up again, since it or its account may have changed
 * meanwhile. Requests need a kit owned by a shared_ptr, because track() calls shared_from_this().
 */
#include "account_kit.h"

#include <sys/stat.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "n_database.h"
#include "tc/engine.h"
#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"
#include "tc/utf8.h"

namespace {

// Replies that carry an error say why in their first line; the player sees our own words.
std::string failureText(const tc::HttpRequest& r) {
  if (r.state == tc::HttpRequest::State::Failed) return "The score server can not be reached.";
  if (r.status == 429) return "Too many tries. Please wait a minute.";
  if (r.status == 400) return "That name can not be used.";
  // Also reached by a successful reply whose body has the wrong form, as submitSignIn() and
  // rename() pass those here too.
  return "The score server did not accept that.";
}

// n colons give n + 1 parts, empty ones included: "Done:7:" becomes "Done", "7" and "". Even an
// empty text gives one empty part, so parts[0] can be read without a size check.
std::vector<std::string> colonParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (true) {
    size_t end = text.find(':', pos);
    parts.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return parts;
}

// Reads one UTF-8 character at s[i], which must be inside s, and moves i past it. For the bytes C3
// A9 the lead gives extra = 1 and the bits 3, then (3 << 6) | 0x29 = 0xE9. Problems only clear
// `ok`, so the caller sets it to true first.
char32_t decode(std::string_view s, size_t& i, bool& ok) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // A bad lead byte or a character cut off by the end of the text returns with i unmoved, so a
  // caller that loops has to stop when `ok` is false. With size 2, i = 1 and extra = 1, 2 >= 2
  // refuses the read past the end.
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
    ok = false;
    return 0;
  }
  char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) ok = false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The smallest code point each length may carry. C0 80 decodes to 0, below 0x80, and is refused
  // as an overlong form; the next line also refuses surrogates and values past the end of Unicode.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// Lower-case hex only. The same test guards the Register.php reply and the account file, so a
// token accepted at sign-in also passes when it is loaded again.
bool isToken(const std::string& t) {
  return t.size() == AccountKit::kTokenChars && t.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A reply to GetProfile.php with the account's token: the server does not know the id ("null"),
// or knows it but not as ours (no friend code, which only the token's owner reads).
bool profileDisowns(const tc::HttpRequest& r, const std::string& id) {
  if (!r.succeeded()) return false;  // no answer says nothing about the account
  if (r.response == "null") return true;
  const auto j = tc::parseJson(r.response);
  // A reply of other types is a failed reply, judged another time; only a well-typed one speaks.
  if (!j.is_object() || !j.contains("id") || !j["id"].is_string()) return false;
  // A well-formed profile for another id counts as disowned, as does the right id without a friend
  // code on the next line.
  if (j["id"].get<std::string>() != id) return true;
  return !j.contains("friendCode") || !j["friendCode"].is_string();
}

// The server's profile, every member of its type: the kit passes on nothing else.
bool wellTypedProfile(const nlohmann::json& j) {
  if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || j["id"].get<std::string>().empty()) return false;
  for (const char* key : {"name", "avatar", "friendCode", "email"})
    if (j.contains(key) && !j[key].is_string()) return false;
  return true;
}

// Blanks may stand inside a name but not at its ends, while the characters of isInvisible() are
// refused anywhere in it.
bool isBlank(char32_t cp) { return cp == ' ' || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A); }
bool isInvisible(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF || cp == 0xAD;
}

// Runs for each tracked request and reuses the holder and its pump when they exist. The pump
// serves the kit that tracked a request last, and holds it weakly, so the holder object does not
// keep a kit alive.
void ensurePump(const std::shared_ptr<AccountKit>& kit) {
  tc::Engine& e = tc::Engine::current();
  tc::GameObject* holder = e.find("AccountKit");
  if (!holder) {
    holder = e.createObject("AccountKit");
    e.dontDestroyOnLoad(holder);
  }
  auto* pump = holder->getComponent<AccountKitPump>();
  if (!pump) pump = holder->addComponent<AccountKitPump>();
  pump->kit = kit;
}

}  // namespace

AccountKit::AccountKit(const std::filesystem::path& dataDir) {
  // Without a data folder nothing is kept: signing in then fails rather than write elsewhere.
  if (!dataDir.empty()) file_ = dataDir / kFileName;
  load();
}

// Called in this destructor because the members still exist here and virtual calls still reach
// this class; in the base class's destructor neither would hold.
AccountKit::~AccountKit() { leavingStore(); }

std::string AccountKit::avatarUrl(int avatar) {
  return NDatabase::serverUrl + "avatars/" + std::to_string(avatar) + ".png";
}

std::string AccountKit::pictureUrl() const { return account_ ? avatarUrl(account_->avatar) : std::string(); }

bool AccountKit::isDisplayName(std::string_view name) {
  // The byte limit only bounds the work: 20 characters of at most 4 bytes are 80 bytes, so it
  // turns away no name that the character count would accept.
  if (name.empty() || name.size() > 128) return false;
  size_t chars = 0;
  char32_t first = 0, last = 0;
  for (size_t i = 0; i < name.size();) {
    bool ok = true;
    char32_t cp = decode(name, i, ok);
    // Returning at once matters for more than the answer: decode() may leave i where it was, and
    // the loop would then never end.
    if (!ok || isInvisible(cp) || cp == ';') return false;
    if (chars++ == 0) first = cp;
    last = cp;
  }
  return chars <= kNameChars && !isBlank(first) && !isBlank(last);
}

// "  Ann " has b = 2 and e = 4, which gives "Ann"; a text of spaces alone gives "". Only the plain
// space is taken off, so a wide or no-break space at an end stays and isDisplayName() refuses it.
std::string AccountKit::trimmed(std::string_view name) {
  size_t b = name.find_first_not_of(' '), e = name.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(name.substr(b, e - b + 1));
}

std::optional<StoredAccount> AccountKit::parseAccount(const std::string& text, std::string* why) {
  auto fail = [&](std::string problem) -> std::optional<StoredAccount> {
    if (why) *why = std::move(problem);
    return std::nullopt;
  };
  std::string notJson;
  const auto j = tc::parseJson(text, &notJson);
  if (j.is_discarded()) return fail(notJson);
  if (!j.is_object()) return fail("not a JSON object");
  StoredAccount a;
  for (auto [key, field] : {std::pair{"id", &a.id}, std::pair{"name", &a.name}, std::pair{"friendCode", &a.friendCode},
                            std::pair{"token", &a.token}}) {
    if (!j.contains(key) || !j[key].is_string()) return fail(std::string("\"") + key + "\" is not a text");
    *field = j[key].get<std::string>();
  }
  // The same limits as for the id in the Register.php reply, so an id taken at sign-in is not
  // refused at the next start.
  if (a.id.empty() || a.id.size() > 64) return fail("\"id\" is no account id");
  if (!isToken(a.token)) return fail("\"token\" is not 64 hex digits");
  // The range is checked as int64_t before the number is narrowed to int; otherwise a huge value
  // could wrap into a valid picture number.
  if (!j.contains("avatar") || !j["avatar"].is_number_integer() || j["avatar"].get<int64_t>() < 0 ||
      j["avatar"].get<int64_t>() >= kAvatarCount)
    return fail("\"avatar\" is not a picture number from 0 to " + std::to_string(kAvatarCount - 1));
  a.avatar = j["avatar"].get<int>();
  return a;
}

void AccountKit::load() {
  if (file_.empty()) return;
  const tc::DataFile f = tc::readDataFile(file_);
  if (f.state == tc::DataFile::State::Missing) return;
  // Starts as the reason the file could not be read; parseAccount() replaces it when the file was
  // read but its content is wrong.
  std::string why = f.why;
  std::optional<StoredAccount> a;
  if (f.state == tc::DataFile::State::Read) a = parseAccount(f.bytes, &why);
  if (!a) {
    // Kept aside, not overwritten: the token in it is the only key to the account.
    auto aside = tc::keepAside(file_);
    tc::logWarning("The account file " + file_.string() + " is broken (" + why + "); signed out" +
                   (aside ? ", kept as " + aside->string() : std::string()));
    return;
  }
  account_ = a;
}

// Builds the file from account_ as it is at the time of the call, so account_ has to be changed
// before a save is asked for. The five members must match what parseAccount() demands, or the next
// start would set the file aside. The token is why only the owner may read or write it.
tc::FileContent AccountKit::currentContent() const {
  if (!account_) return {file_, std::nullopt, S_IRUSR | S_IWUSR};
  nlohmann::ordered_json j;
  j["id"] = account_->id;
  j["name"] = account_->name;
  j["avatar"] = account_->avatar;
  j["friendCode"] = account_->friendCode;
  j["token"] = account_->token;
  return {file_, j.dump(2) + "\n", S_IRUSR | S_IWUSR};
}

bool AccountKit::save(const StoredAccount& a) {
  if (file_.empty()) return false;
  const std::optional<StoredAccount> before = account_;
  // Set before saveStore(), since currentContent() reads account_; the earlier value is put back
  // when the save fails.
  account_ = a;
  if (tc::saveStore(*this)) return true;
  account_ = before;
  return false;
}

// A refusal may be about the name or code sent rather than the token, so it does not sign the
// player out itself; it only has the account checked.
void AccountKit::noteRefusal(const tc::HttpRequest& r) {
  if (r.state == tc::HttpRequest::State::Done && (r.status == 400 || r.status == 401 || r.status == 403))
    checkAccount();
}

void AccountKit::checkAccount() {
  // One check at a time: several refusals in a row lead to a single GetProfile.php request.
  if (!account_ || checking_) return;
  checking_ = true;
  // The handler is stored in the kit's own pending_, so a shared pointer in it would make the kit
  // keep itself alive until the reply.
  std::weak_ptr<AccountKit> self = shared_from_this();
  post("GetProfile.php", {{"id", account_->id}, {"token", account_->token}},
       [self, id = account_->id](const tc::HttpRequest& r) {
         auto kit = self.lock();
         if (!kit) return;
         // Cleared whatever the reply says, so a check that failed on the network can be repeated
         // after the next refusal. The id is compared because the player may have signed in to
         // another account meanwhile.
         kit->checking_ = false;
         if (kit->account_ && kit->account_->id == id && profileDisowns(r, id)) kit->forgetUnknownAccount();
       });
}

void AccountKit::forgetUnknownAccount() {
  if (!account_) return;
  // Copied out because the log line needs it after account_ is reset. The callback comes last, so
  // its handler already finds the kit signed out.
  const std::string id = account_->id;
  std::optional<std::filesystem::path> aside;
  if (!file_.empty()) aside = tc::keepAside(file_);
  account_.reset();
  tc::logWarning("The score server does not know the account " + id + "; signed out" +
                 (aside ? ", its file kept as " + aside->string() : std::string()));
  if (onAccountUnknown) onAccountUnknown(kUnknownAccountText);
}

void AccountKit::track(std::shared_ptr<tc::HttpRequest> request, std::function<void(const tc::HttpRequest&)> onDone) {
  pending_.push_back({std::move(request), std::move(onDone)});
  ensurePump(shared_from_this());
}

void AccountKit::post(const std::string& endpoint, tc::FormFields form,
                      std::function<void(const tc::HttpRequest&)> onDone) {
  track(tc::Engine::current().http().postForm(NDatabase::serverUrl + endpoint, std::move(form), timeoutMs_),
        std::move(onDone));
}

// Takes a whole URL, such as avatarUrl() builds, while post() takes the endpoint's name and puts
// the server's address before it.
void AccountKit::get(const std::string& url, std::function<void(const tc::HttpRequest&)> onDone) {
  track(tc::Engine::current().http().get(url, timeoutMs_), std::move(onDone));
}

void AccountKit::poll() {
  // Handlers may start requests of their own; those wait for the next poll.
  std::vector<Pending> done;
  // Finished requests are moved out before any handler runs: a handler that posts adds to
  // pending_, which could invalidate `it` in the middle of this loop.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->request->isDone()) {
      done.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : done) p.onDone(*p.request);
}

void AccountKitPump::update() {
  // The locked pointer lasts through poll(), so the kit survives even when a handler drops the
  // last other reference to it.
  if (auto k = kit.lock()) k->poll();
}

// Answers the few graph queries the kit knows, chosen by how the query begins; the method is
// ignored. Signed-out and unsupported requests are answered before this returns, the others from a
// later poll(). The friends test has to come before the plain "/me?fields=" one, which would match
// those queries too.
void AccountKit::graphRequest(const std::string& query, GraphMethod, std::function<void(const GraphResult&)> onResult) {
  if (!account_) {
    onResult(GraphResult{"not logged in", {}, nullptr});
    return;
  }
  if (query.rfind("/me/picture", 0) == 0) {
    get(avatarUrl(account_->avatar), [onResult](const tc::HttpRequest& r) {
      if (!r.succeeded()) return onResult(GraphResult{"picture download failed", r.response.substr(0, 200), nullptr});
      onResult(
          GraphResult{{}, {}, tc::Texture::fromEncoded(std::vector<uint8_t>(r.response.begin(), r.response.end()))});
    });
  } else if (query.rfind("/me?fields=friends", 0) == 0) {
    std::weak_ptr<AccountKit> self = shared_from_this();
    post("GetFriends.php", {{"token", account_->token}}, [self, onResult](const tc::HttpRequest& r) {
      if (auto kit = self.lock()) kit->noteRefusal(r);
      if (!r.succeeded()) return onResult(GraphResult{"friends request failed", {}, nullptr});
      onResult(GraphResult{{}, r.response, nullptr});
    });
  } else if (query.rfind("/me?fields=", 0) == 0) {
    std::weak_ptr<AccountKit> self = shared_from_this();
    post("GetProfile.php", {{"id", account_->id}, {"token", account_->token}},
         [self, onResult, id = account_->id](const tc::HttpRequest& r) {
           auto kit = self.lock();
           // This reply is already the answer checkAccount() would ask for, so it is judged here
           // directly instead of through noteRefusal(), which would post the same request again.
           if (kit && kit->account_ && kit->account_->id == id && profileDisowns(r, id)) {
             kit->forgetUnknownAccount();
             return onResult(GraphResult{"the server does not know the account", {}, nullptr});
           }
           const auto j = tc::parseJson(r.response);
           if (!r.succeeded() || !wellTypedProfile(j))
             return onResult(GraphResult{"profile request failed", {}, nullptr});
           const auto text = [&](const char* key) {
             return j.contains(key) ? j[key].get<std::string>() : std::string();
           };
           // The kit asks for no e-mail, so none is in the profile.
           nlohmann::ordered_json out{{"name", text("name")}, {"id", text("id")}};
           onResult(GraphResult{{}, out.dump(), nullptr});
         });
  } else {
    onResult(GraphResult{"unsupported request " + query, {}, nullptr});
  }
}

void AccountKit::logInWithReadPermissions(const std::vector<std::string>&,
                                          std::function<void(bool loggedIn)> onResult) {
  // One answer for two cases: true when an account is already there, false when there is no
  // sign-in screen to open.
  if (account_ || !presentSignIn) return onResult(isLoggedIn());
  // Stored before the screen opens, so a screen that finishes at once still finds the callback to
  // answer.
  pendingLogin_ = std::move(onResult);
  if (onGameShown) onGameShown(false);
  presentSignIn();
}

void AccountKit::endLogin(bool loggedIn) {
  // Emptied before the callback runs, so signInPending() is already false there and a new login
  // started from it is not wiped out afterwards.
  auto done = std::exchange(pendingLogin_, nullptr);
  if (onGameShown) onGameShown(true);
  if (done) done(loggedIn);
}

void AccountKit::cancelSignIn() { endLogin(false); }

// An error reaches only `done` and leaves pendingLogin_ in place, so the player can try again on
// the same screen. Success calls `done` first and then ends the login.
void AccountKit::submitSignIn(const std::string& rawName, int avatar, const Done& done) {
  std::string name = trimmed(rawName);
  if (!isDisplayName(name)) return done("Names have 1 to 20 letters, without ';'.");
  if (avatar < 0 || avatar >= kAvatarCount) avatar = 0;
  std::weak_ptr<AccountKit> self = shared_from_this();
  post("Register.php", {{"name", name}, {"avatar", std::to_string(avatar)}},
       [self, name, avatar, done](const tc::HttpRequest& r) {
         auto kit = self.lock();
         if (!kit) return;
         auto parts = colonParts(r.response);
         if (!r.succeeded() || parts.size() != 4 || parts[0] != "Done" || parts[1].empty() || parts[1].size() > 64 ||
             !isToken(parts[2]))
           return done(failureText(r));
         // The reply reads Done:id:token:friend code, while StoredAccount has the friend code
         // before the token, hence parts[3] ahead of parts[2].
         StoredAccount a{parts[1], name, avatar, tc::validUtf8(parts[3]), parts[2]};
         {
           // The account and what the game keeps about whose scores these are, in one write.
           tc::Change change("sign-in");
           kit->save(a);
           if (kit->onSignedIn) kit->onSignedIn(a.id);
           if (!change.commit()) {
             kit->account_.reset();
             return done("The account could not be saved on this device.");
           }
         }
         tc::logLine("Signed in as " + a.id);
         done("");
         kit->endLogin(true);
       });
}

void AccountKit::rename(const std::string& rawName, int avatar, const Done& done) {
  if (!account_) return done("Not signed in.");
  std::string name = trimmed(rawName);
  if (!isDisplayName(name)) return done("Names have 1 to 20 letters, without ';'.");
  std::weak_ptr<AccountKit> self = shared_from_this();
  post("Rename.php", {{"token", account_->token}, {"name", name}, {"avatar", std::to_string(avatar)}},
       [self, name, avatar, done](const tc::HttpRequest& r) {
         auto kit = self.lock();
         if (!kit || !kit->account_) return;
         kit->noteRefusal(r);
         if (!r.succeeded() || r.response != "Done") return done(failureText(r));
         // Works on a copy, so account_ keeps the old name and picture unless save() succeeds; id,
         // friend code and token carry over.
         StoredAccount a = *kit->account_;
         a.name = name;
         a.avatar = avatar;
         if (!kit->save(a)) return done("The account could not be saved on this device.");
         done("");
       });
}

void AccountKit::addFriend(const std::string& code,
                           const std::function<void(const std::string& error, const std::string& name)>& done) {
  if (!account_) return done("Not signed in.", "");
  std::weak_ptr<AccountKit> self = shared_from_this();
  post("AddFriend.php", {{"token", account_->token}, {"code", code}}, [self, done](const tc::HttpRequest& r) {
    auto parts = colonParts(r.response);
    // At least 3 parts rather than exactly 3, as a ':' in the name adds more. For "Done:AB:Ann:B"
    // the name starts at 4 + 2 + 2 = 8, giving "Ann:B".
    if (r.succeeded() && parts.size() >= 3 && parts[0] == "Done") {
      // The name may hold ':' itself.
      std::string name = tc::validUtf8(r.response.substr(parts[0].size() + parts[1].size() + 2));
      return done("", name);
    }
    if (r.status == 403)
      if (auto kit = self.lock()) kit->checkAccount();
    // Here 404 and 400 speak about the code, not the account, so they get their own words and
    // start no account check.
    if (r.status == 404) return done("No player has that code.", "");
    if (r.status == 400) return done("That is not a friend code you can add.", "");
    done(failureText(r), "");
  });
}

namespace {
// Friend codes as the server takes them: any case, with or without the dash or a blank.
std::string plainCode(const std::string& code) {
  std::string out;
  // "ab-12 c" becomes "AB12C". The cast to unsigned char is needed because toupper() is undefined
  // for negative values other than EOF.
  for (char c : code)
    if (c != '-' && c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void AccountKit::addFriendOnce(const std::string& code, const std::function<void(const FriendAdded&)>& done) {
  if (!account_) return done({"Not signed in.", "", false});
  std::weak_ptr<AccountKit> self = shared_from_this();
  // The list first: the server answers a code already among the friends as it answers a new one.
  post("GetFriends.php", {{"token", account_->token}}, [self, code, done](const tc::HttpRequest& r) {
    auto kit = self.lock();
    if (!kit) return;
    kit->noteRefusal(r);
    // A failed request gives a null value, which is no object, so the search is skipped and the
    // code goes straight to addFriend().
    const auto j = r.succeeded() ? tc::parseJson(r.response) : nlohmann::json();
    if (j.is_object() && j.contains("friends") && j["friends"].is_object() && j["friends"].contains("data") &&
        j["friends"]["data"].is_array())
      for (const auto& f : j["friends"]["data"])
        if (f.is_object() && f.contains("friendCode") && f["friendCode"].is_string() &&
            plainCode(f["friendCode"].get<std::string>()) == plainCode(code)) {
          const std::string name = f.contains("name") && f["name"].is_string() ? f["name"].get<std::string>() : "";
          return done({"", tc::validUtf8(name), true});
        }
    // An unreadable list only loses the "already": the add itself still answers.
    kit->addFriend(code, [done](const std::string& error, const std::string& name) { done({error, name, false}); });
  });
}

void AccountKit::removeFriend(const std::string& code, const Done& done) {
  if (!account_) return done("Not signed in.");
  std::weak_ptr<AccountKit> self = shared_from_this();
  post("RemoveFriend.php", {{"token", account_->token}, {"code", code}}, [self, done](const tc::HttpRequest& r) {
    if (r.status == 401 || r.status == 403)
      if (auto kit = self.lock()) kit->checkAccount();
    // Only the request's success counts; the body of the reply is not read.
    done(r.succeeded() ? "" : failureText(r));
  });
}

void AccountKit::signOut() {
  // Reset first, so currentContent() hands saveStore() no content for the file. Without a data
  // folder there is no file to change.
  account_.reset();
  if (!file_.empty()) tc::saveStore(*this);
}
