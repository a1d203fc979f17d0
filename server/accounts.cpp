/*
 * Answers the account requests: it parses the form, picks a handler by endpoint name, and builds a
 * reply from what the AccountStore returns. Handlers that need a player go through signedIn(),
 * which yields either the account or a finished refusal to pass on. Rate limiters shared by all
 * requests are asked before the work they protect. Avatar pictures are read into memory at
 * construction and served from there, and checkPost() applies the same tokens to leaderboard
 * posts.
 */
#include "server/accounts.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/fields.h"
#include "server/replies.h"
#include "server/secret.h"

namespace tc::server {

namespace {

// Has to agree with the names handle() compares: one listed only here would be accepted as an
// endpoint and then answered with 404.
constexpr std::array<std::string_view, 6> kEndpoints = {
    "Register.php", "GetProfile.php", "Rename.php", "AddFriend.php", "RemoveFriend.php", "GetFriends.php",
};

// No 0/O or 1/I, so a code read out loud is typed right.
constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr size_t kCodeLength = 8;
constexpr size_t kTokenHexLength = 64;

Reply error(unsigned status, const std::string& message, std::string playerId = {}) {
  return errorReply(status, message, std::move(playerId));
}

// Marks the reply as a token refusal as well as setting its status, so a refused post can be told
// apart by reason.
Reply refusedPost(unsigned status, const std::string& message, const std::string& id) {
  Reply r = error(status, message, id);
  r.refusal = PostRefusal::BadToken;
  return r;
}

Reply text(std::string body, std::string playerId = {}) { return textReply(std::move(body), std::move(playerId)); }

Reply json(const nlohmann::ordered_json& value, std::string playerId = {}) {
  Reply r = text(value.dump(), std::move(playerId));
  r.contentType = "application/json";
  return r;
}

// Each character uses one random byte, two hex digits. The alphabet has 32 symbols and 256 is a
// multiple of 32, so the remainder favours none. For example "2b" is 43, 43 % 32 is 11, and symbol
// 11 is D.
std::string newFriendCode() {
  std::string hex = randomHex(kCodeLength);
  std::string code;
  for (size_t i = 0; i < kCodeLength; ++i)
    code += kCodeAlphabet[std::stoi(hex.substr(i * 2, 2), nullptr, 16) % kCodeAlphabet.size()];
  return code;
}

// Turns the stored "ABCD2345" into "ABCD-2345". Codes are stored and looked up without the dash;
// it exists only in replies.
std::string shownCode(const std::string& code) { return code.substr(0, 4) + "-" + code.substr(4); }

std::string avatarPath(int avatar) { return "avatars/" + std::to_string(avatar) + ".png"; }

}  // namespace

// The limiters read options_, not the parameter, which has been moved from by then. This works
// because options_ is declared before them in the class.
Accounts::Accounts(std::unique_ptr<AccountStore> store, AccountOptions options, RequestLog& log)
    : store_(std::move(store)),
      options_(std::move(options)),
      log_(log),
      registerLimiter_(options_.registersPerMinute, options_.registerBurst),
      addressLimiter_(options_.requestsPerMinute, options_.requestBurst),
      accountLimiter_(options_.accountRequestsPerMinute, options_.accountBurst),
      guessesByAddress_(options_.codeGuessesPerHour, std::chrono::hours(1), options_.codeGuessBurst),
      guessesByAccount_(options_.codeGuessesPerHour, std::chrono::hours(1), options_.codeGuessBurst) {
  if (options_.avatarDir.empty()) return;
  for (int i = 0; i < options_.avatarCount; ++i) {
    std::ifstream in(std::filesystem::path(options_.avatarDir) / (std::to_string(i) + ".png"), std::ios::binary);
    // A missing picture is skipped, and asking for it later gives 404. Files changed after this
    // point are not noticed until the next construction.
    if (!in) continue;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    pictures_[i] = bytes.str();
  }
  log_.note(std::to_string(pictures_.size()) + " avatar pictures from " + options_.avatarDir);
}

bool Accounts::isEndpoint(std::string_view name) {
  for (auto e : kEndpoints)
    if (e == name) return true;
  return false;
}

bool Accounts::isAvatarPath(std::string_view name) {
  constexpr std::string_view kPrefix = "avatars/", kSuffix = ".png";
  // The length test comes first so the substr arithmetic cannot wrap, and it demands at least one
  // character between the two parts: "avatars/7.png" passes, "avatars/.png" does not.
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return false;
  return parseDecimal(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size())).has_value();
}

// Call only with a name isAvatarPath() accepted, since the lengths are subtracted without a check.
Reply Accounts::avatar(std::string_view name) const {
  constexpr size_t kPrefix = 8, kSuffix = 4;
  auto n = parseDecimal(name.substr(kPrefix, name.size() - kPrefix - kSuffix));
  // The range is checked before the number is narrowed to int. With 12 avatars, 11 is looked up
  // and 12 is not.
  auto it = n && *n < options_.avatarCount ? pictures_.find(static_cast<int>(*n)) : pictures_.end();
  if (it == pictures_.end()) return error(404, "no such picture");
  Reply r = text(it->second);
  r.contentType = "image/png";
  return r;
}

// The namespace must be spelled out: a bare isDisplayName would find this member and call itself
// forever.
bool Accounts::isDisplayName(std::string_view name) { return tc::server::isDisplayName(name); }

std::optional<std::string> Accounts::normaliseFriendCode(std::string_view code) {
  std::string out;
  for (char c : code) {
    if (c == '-' || c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The length is tested before appending, so a ninth symbol fails at once. Characters left out
    // of the alphabet, such as 0 and O, are refused and not mapped to a lookalike.
    if (kCodeAlphabet.find(c) == std::string_view::npos || out.size() == kCodeLength) return std::nullopt;
    out += c;
  }
  if (out.size() != kCodeLength) return std::nullopt;
  return out;
}

namespace {

Reply limited(const std::string& message, AccountRefusal why, std::string playerId = {}) {
  Reply r = errorReply(429, message, std::move(playerId));
  r.accountRefusal = why;
  return r;
}

}  // namespace

std::optional<Reply> Accounts::admit(const std::string& peer) {
  if (addressLimiter_.allow(peer)) return std::nullopt;
  return limited("too many account requests from this address, try again later", AccountRefusal::AddressLimit);
}

// The handlers let a StorageError escape, and it becomes a reply here. Other exceptions pass on to
// the caller.
Reply Accounts::handle(std::string_view name, std::string_view body, const std::string& peer) {
  auto parsed = Form::parse(body);
  if (auto* problem = std::get_if<std::string>(&parsed)) return error(400, *problem);
  const Form& form = std::get<Form>(parsed);
  try {
    if (name == "Register.php") return registerAccount(form, peer);
    if (name == "GetProfile.php") return profile(form);
    if (name == "Rename.php") return rename(form);
    if (name == "AddFriend.php") return addFriend(form, peer);
    if (name == "RemoveFriend.php") return removeFriend(form);
    if (name == "GetFriends.php") return friendList(form);
  } catch (const StorageError& e) {
    return storageFailureReply(log_, e);
  }
  return error(404, "no such endpoint");
}

// The checks run from cheap to costly: the token's presence (401), its form (400), the account
// limit (429), then the store (403). Uppercase hex is refused, because a different spelling would
// hash differently.
std::variant<Account, Reply> Accounts::signedIn(const Form& form, bool limitedByAccount) {
  const std::string* token = form.find("token");
  if (!token) return error(401, "field \"token\" is missing");
  if (token->size() != kTokenHexLength || token->find_first_not_of("0123456789abcdef") != std::string::npos)
    return error(400, "field \"token\" must be 64 hex digits");
  // The store knows tokens only by this hash, so both lookup and limiter work on it and the token
  // itself goes no further.
  std::string hash = sha256Hex(*token);
  if (limitedByAccount && !accountLimiter_.allow(hash))
    return limited("too many requests for this account, try again later", AccountRefusal::AccountLimit);
  auto account = store_->byTokenHash(hash);
  if (!account) return error(403, "the token belongs to no account");
  return *account;
}

// The limiter is asked after all the fields have passed, so a mistyped form does not use up one of
// the address's registrations.
Reply Accounts::registerAccount(const Form& form, const std::string& peer) {
  FieldReader in(form);
  const std::string* name = form.find("name");
  // A bad avatar is remembered by the reader and reported further down, after any problem with the
  // name. With 12 avatars the accepted range is 0 to 11.
  int avatar = static_cast<int>(in.integer("avatar", 0, options_.avatarCount - 1));
  if (!name) return error(400, "field \"name\" is missing");
  if (!isDisplayName(*name)) return error(400, std::string("field \"name\" ") + kNameRuleMessage);
  if (!in.ok()) return error(400, in.error());
  if (!registerLimiter_.allow(peer))
    return limited("too many new accounts from this address, try again later", AccountRefusal::RegisterLimit);
  // Ids, codes and tokens are random; a clash is all but impossible, but
  // the store's unique keys catch one and we simply draw again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    Account a{"u-" + randomHex(8), *name, avatar, newFriendCode()};
    // randomHex() takes bytes and gives two digits for each, so 32 bytes make the 64 digits
    // signedIn() expects. The reply below is the one place the plain token is handed out.
    std::string token = randomHex(kTokenHexLength / 2);
    if (store_->create(a, sha256Hex(token)))
      return text("Done:" + a.id + ":" + token + ":" + shownCode(a.friendCode), a.id);
  }
  return error(503, "could not make an account, try again");
}

Reply Accounts::profile(const Form& form) {
  FieldReader in(form);
  std::string id = in.playerId("id");
  if (!in.ok()) return error(400, in.error());
  auto account = store_->byId(id);
  // An unknown id is not an error: the body is the JSON word null.
  if (!account) return text("null", id);
  nlohmann::ordered_json out;
  out["id"] = account->id;
  out["name"] = account->name;
  out["avatar"] = avatarPath(account->avatar);
  // The code lets anyone befriend the player, so only its owner reads it.
  if (form.find("token")) {
    // A token that is refused does not fail the request; the profile is simply sent without the
    // code. The attempt still counts against the account's limit.
    auto me = signedIn(form);
    if (auto* mine = std::get_if<Account>(&me); mine && mine->id == account->id)
      out["friendCode"] = shownCode(account->friendCode);
  }
  return json(out, id);
}

// Both fields are optional, and one left out keeps its present value. Both are checked before the
// single update, so a bad avatar does not leave a new name behind.
Reply Accounts::rename(const Form& form) {
  auto me = signedIn(form);
  if (auto* refusal = std::get_if<Reply>(&me)) return *refusal;
  const Account& account = std::get<Account>(me);
  const std::string* name = form.find("name");
  std::string newName = name ? *name : account.name;
  if (!isDisplayName(newName)) return error(400, std::string("field \"name\" ") + kNameRuleMessage, account.id);
  int avatar = account.avatar;
  if (form.find("avatar")) {
    FieldReader in(form);
    avatar = static_cast<int>(in.integer("avatar", 0, options_.avatarCount - 1));
    if (!in.ok()) return error(400, in.error(), account.id);
  }
  store_->update(account.id, newName, avatar);
  return text("Done", account.id);
}

// There are three outcomes: a Reply for a missing or malformed code, an empty optional when the
// code is well formed but unknown, and otherwise the account. Callers have to test for the Reply
// first.
std::variant<std::optional<Account>, Reply> Accounts::byCode(const Form& form, const Account& me) {
  const std::string* raw = form.find("code");
  auto code = raw ? normaliseFriendCode(*raw) : std::nullopt;
  if (!code) return error(400, "field \"code\" must be a friend code like ABCD-2345", me.id);
  return store_->byCode(*code);
}

Reply Accounts::addFriend(const Form& form, const std::string& peer) {
  auto me = signedIn(form);
  if (auto* refusal = std::get_if<Reply>(&me)) return *refusal;
  const Account& account = std::get<Account>(me);
  // Asked before the code is looked up: past the limit even the right code is refused, so
  // guessing on learns nothing.
  if (!guessesByAddress_.hasRoom(peer) || !guessesByAccount_.hasRoom(account.id))
    return limited("too many friend codes that match no one, try again in an hour", AccountRefusal::CodeGuesses,
                   account.id);
  auto found = byCode(form, account);
  if (auto* refusal = std::get_if<Reply>(&found)) return *refusal;
  auto other = std::get<std::optional<Account>>(found);
  if (!other) {
    // Only a well-formed code that matches no one is charged, to both the address and the account.
    // Malformed codes have already returned, and codes that match cost nothing.
    guessesByAddress_.allow(peer);
    guessesByAccount_.allow(account.id);
    return error(404, "no player has that friend code", account.id);
  }
  if (other->id == account.id) return error(400, "that is your own friend code", account.id);
  // Both lists need room because the friendship is written for both players. With a limit of 200,
  // a player with 199 friends can gain one more and a player with 200 cannot.
  if (store_->friendCount(account.id) >= options_.friendsMax || store_->friendCount(other->id) >= options_.friendsMax)
    return error(400, "the friends list is full", account.id);
  store_->addFriend(account.id, other->id);
  return text("Done:" + other->id + ":" + other->name, account.id);
}

Reply Accounts::removeFriend(const Form& form) {
  auto me = signedIn(form);
  if (auto* refusal = std::get_if<Reply>(&me)) return *refusal;
  const Account& account = std::get<Account>(me);
  auto found = byCode(form, account);
  if (auto* refusal = std::get_if<Reply>(&found)) return *refusal;
  // A code that belongs to no one, or to someone who is not a friend, still ends in "Done", so
  // repeating a removal does no harm.
  if (auto other = std::get<std::optional<Account>>(found)) store_->removeFriend(account.id, other->id);
  return text("Done", account.id);
}

Reply Accounts::friendList(const Form& form) {
  auto me = signedIn(form);
  if (auto* refusal = std::get_if<Reply>(&me)) return *refusal;
  const Account& account = std::get<Account>(me);
  // Starts as an explicit array so that a player without friends gets [] and not null.
  auto data = nlohmann::ordered_json::array();
  for (const Account& f : store_->friends(account.id))
    data.push_back(
        {{"id", f.id}, {"name", f.name}, {"avatar", avatarPath(f.avatar)}, {"friendCode", shownCode(f.friendCode)}});
  nlohmann::ordered_json out;
  out["friends"]["data"] = std::move(data);
  return json(out, account.id);
}

// Without a token a post passes only if tokens are optional and no account has the id, which lets
// unregistered players keep posting. With one, the token's account must be the id posted under. A
// StorageError is not caught here and reaches the caller.
std::optional<Reply> Accounts::checkPost(const Form& form, const std::string& id) {
  if (!form.find("token")) {
    if (options_.requireToken) return refusedPost(401, "this server needs the player's token with every post", id);
    if (store_->exists(id)) return refusedPost(401, "this player signs in: the post needs its token", id);
    return std::nullopt;
  }
  // Passing false keeps score posts from using up the account's request allowance.
  auto me = signedIn(form, false);
  if (auto* refusal = std::get_if<Reply>(&me)) {
    refusal->refusal = PostRefusal::BadToken;
    // signedIn() does not know which id the post named, so it is filled in here along with the
    // refusal reason.
    refusal->playerId = id;
    return *refusal;
  }
  if (std::get<Account>(me).id != id) return refusedPost(403, "the token does not belong to this player", id);
  return std::nullopt;
}

}  // namespace tc::server
