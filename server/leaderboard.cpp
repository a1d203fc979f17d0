#include "server/leaderboard.h"

#include <array>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "server/fields.h"
#include "server/form.h"
#include "server/replies.h"
#include "server/score_token.h"

namespace tc::server {

namespace {

constexpr std::array<std::string_view, 7> kEndpoints = {
    "PostData.php",    "GetDataWorld.php",   "GetDataFriend.php",    "GetMyRank.php",
    "GetLoadData.php", "PostLevelScore.php", "GetLevelTopScore.php",
};

Reply error(unsigned status, std::string message, std::string playerId = {}) {
  return errorReply(status, std::move(message), std::move(playerId));
}

Reply refused(Reply r, PostRefusal why) {
  r.refusal = why;
  return r;
}

Reply text(std::string body, std::string playerId = {}) { return textReply(std::move(body), std::move(playerId)); }

// One player per line, "name;avatar;score;id", each ended by a line feed.
std::string listLines(const std::vector<PlayerRow>& rows) {
  if (rows.empty()) return "null";
  std::string out;
  for (const auto& p : rows) out += p.name + ";" + p.avatar + ";" + std::to_string(p.total.score) + ";" + p.id + "\n";
  return out;
}

}  // namespace

Leaderboard::Leaderboard(std::unique_ptr<Storage> storage, LeaderboardOptions options, RequestLog& log)
    : storage_(std::move(storage)),
      options_(options),
      log_(log),
      ranks_(openRankBackend(options.ranks, *storage_, log)),
      postLimiter_(options.postsPerMinute, options.postBurst) {}

void Leaderboard::load() { ranks_->load(); }

bool Leaderboard::isEndpoint(std::string_view name) {
  for (auto e : kEndpoints)
    if (e == name) return true;
  return false;
}

bool Leaderboard::healthy() { return storage_->healthy(); }

Reply Leaderboard::handle(std::string_view name, std::string_view body, const std::string& peer) {
  auto parsed = Form::parse(body);
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    return refused(error(400, *problem), name.rfind("Post", 0) == 0 ? PostRefusal::InvalidField : PostRefusal::None);
  }
  const Form& form = std::get<Form>(parsed);
  try {
    if (name == "PostData.php") return postData(form, peer);
    if (name == "PostLevelScore.php") return postLevelScore(form, peer);
    if (name == "GetDataWorld.php") return getDataWorld(form);
    if (name == "GetDataFriend.php") return getDataFriend(form);
    if (name == "GetMyRank.php") return getMyRank(form);
    if (name == "GetLoadData.php") return getLoadData(form);
    if (name == "GetLevelTopScore.php") return getLevelTopScore(form);
  } catch (const StorageError& e) {
    return storageFailureReply(log_, e);
  }
  return error(404, "no such endpoint");
}

Reply Leaderboard::postData(const Form& form, const std::string& peer) {
  FieldReader in(form);
  in.expectTable("user");
  Profile p;
  p.avatar = in.avatar("avatar");
  p.id = in.playerId("facebookID");
  std::string token = in.text("score", FieldLimits::kScoreTokenMax);
  std::string k = in.text("k", 20);
  p.name = in.name("name");
  in.email("email");
  in.deviceId("idDevice");
  if (!in.ok()) return refused(error(400, in.error(), p.id), PostRefusal::InvalidField);
  if (postCheck_)
    if (auto refusal = postCheck_(form, p.id)) return *refusal;
  auto score = decodeScoreToken(token, k);
  if (auto* problem = std::get_if<std::string>(&score))
    return refused(error(400, *problem, p.id), PostRefusal::BadScore);
  if (!postLimiter_.allow(peer))
    return refused(error(429, "too many posts, try again later", p.id), PostRefusal::RateLimited);

  auto lock = ranks_->lockWrites();
  TotalChange change = storage_->postTotal(p, std::get<int64_t>(score));
  ranks_->follow(p, change);
  return text("Done:" + std::to_string(change.after.score) + ":" + std::to_string(ranks_->rankOf(p.id, change.after)),
              p.id);
}

Reply Leaderboard::postLevelScore(const Form& form, const std::string& peer) {
  FieldReader in(form);
  in.expectTable("hightscorelevel");
  Profile p;
  p.id = in.playerId("facebookID");
  p.avatar = in.avatar("avatar");
  p.name = in.name("name");
  std::string token = in.text("score", FieldLimits::kScoreTokenMax);
  std::string k = in.text("k", 20);
  int level = static_cast<int>(in.integer("level", 1, FieldLimits::kLevelMax));
  if (!in.ok()) return refused(error(400, in.error(), p.id), PostRefusal::InvalidField);
  if (postCheck_)
    if (auto refusal = postCheck_(form, p.id)) return *refusal;
  auto score = decodeScoreToken(token, k);
  if (auto* problem = std::get_if<std::string>(&score))
    return refused(error(400, *problem, p.id), PostRefusal::BadScore);
  if (!postLimiter_.allow(peer))
    return refused(error(429, "too many posts, try again later", p.id), PostRefusal::RateLimited);

  auto lock = ranks_->lockWrites();
  LevelPostResult result = storage_->postLevel(p, level, std::get<int64_t>(score));
  ranks_->follow(p, result.total);
  return text("Done:" + std::to_string(level) + ":" + std::to_string(result.levelBest), p.id);
}

Reply Leaderboard::getDataWorld(const Form& form) {
  FieldReader in(form);
  in.expectTable("user");
  int limit = static_cast<int>(in.integer("limit", 1, FieldLimits::kListLimitMax));
  if (!in.ok()) return error(400, in.error());
  return text(listLines(ranks_->worldTop(limit)));
}

Reply Leaderboard::getDataFriend(const Form& form) {
  FieldReader in(form);
  in.expectTable("user");
  int limit = static_cast<int>(in.integer("limit", 1, FieldLimits::kListLimitMax));
  std::string list = in.text("fb_list", options_.friendListBytesMax);
  if (!in.ok()) return error(400, in.error());

  // The game appends a "" for a friend without an id and repeats the whole
  // list on every view, so empty entries and repeats are expected.
  std::vector<std::string> ids;
  std::unordered_set<std::string_view> seen;
  size_t entries = 0;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    std::string_view id = std::string_view(list).substr(pos, end - pos);
    pos = end + 1;
    if (++entries > options_.friendEntriesMax) return error(400, "field \"fb_list\" has too many entries");
    if (!id.empty()) {
      if (!isPlayerId(id))
        return error(400, "field \"fb_list\" holds an id that is not 1 to 64 letters, digits, '.', '_' or '-'");
      if (seen.insert(id).second) {
        if (seen.size() > options_.friendIdsMax) return error(400, "field \"fb_list\" names too many players");
        ids.emplace_back(id);
      }
    }
    if (end == list.size()) break;
  }
  if (ids.empty()) return text("null");
  return text(listLines(ranks_->players(ids, limit)));
}

Reply Leaderboard::getMyRank(const Form& form) {
  FieldReader in(form);
  in.expectTable("user");
  std::string id = in.playerId("facebookID");
  if (!in.ok()) return error(400, in.error(), id);
  auto ranked = ranks_->myRank(id);
  if (!ranked) return text("null", id);
  const PlayerRow& row = ranked->row;
  return text(std::to_string(ranked->rank) + ";" + row.name + ";" + row.avatar + ";" + std::to_string(row.total.score),
              id);
}

Reply Leaderboard::getLoadData(const Form& form) {
  FieldReader in(form);
  in.expectTable("user");
  std::string id = in.playerId("facebookID");
  if (!in.ok()) return error(400, in.error(), id);
  auto row = storage_->player(id);
  if (!row) return text("null", id);
  nlohmann::ordered_json record;
  record["facebookID"] = row->id;
  record["name"] = row->name;
  record["avatar"] = row->avatar;
  record["score"] = row->total.score;
  record["rank"] = ranks_->rankOf(id, row->total);
  auto levels = nlohmann::ordered_json::array();
  for (const auto& best : storage_->levelBests(id)) levels.push_back({{"level", best.level}, {"score", best.score}});
  record["levels"] = std::move(levels);
  Reply r = text(record.dump(), id);
  r.contentType = "application/json";
  return r;
}

Reply Leaderboard::getLevelTopScore(const Form& form) {
  FieldReader in(form);
  in.expectTable("hightscorelevel");
  int level = static_cast<int>(in.integer("level", 1, FieldLimits::kLevelMax));
  if (!in.ok()) return error(400, in.error());
  auto list = nlohmann::ordered_json::array();
  for (const auto& row : storage_->levelTop(level, options_.levelTopSize)) {
    list.push_back(
        {{"name", row.name}, {"score", std::to_string(row.score)}, {"avatar", row.avatar}, {"facebookID", row.id}});
  }
  Reply r = text(list.dump());
  r.contentType = "application/json";
  return r;
}

}  // namespace tc::server
