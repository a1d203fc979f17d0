#include "server/leaderboard.h"

#include <array>
#include <future>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "server/fields.h"
#include "server/form.h"
#include "server/http_reply.h"
#include "server/replies.h"
#include "server/score_proof.h"
#include "server/score_token.h"
#include "server/store_workers.h"
#include "tc/base64.h"

namespace tc::server {

namespace {

constexpr std::array<std::string_view, 7> kEndpoints = {
    "PostData.php",    "GetDataWorld.php",   "GetDataFriend.php",    "GetMyRank.php",
    "GetLoadData.php", "PostLevelScore.php", "GetLevelTopScore.php",
};

Reply error(unsigned status, const std::string& message, std::string playerId = {}) {
  return errorReply(status, message, std::move(playerId));
}

Reply refused(Reply r, PostRefusal why) {
  r.refusal = why;
  return r;
}

Reply text(std::string body, std::string playerId = {}) { return textReply(std::move(body), std::move(playerId)); }

// One player per line, "name;avatar;score;id", each ended by a line feed; a total of proved
// scores says so after the id, so the lines of old clients read as they always did.
std::string listLines(const std::vector<PlayerRow>& rows, bool proved = false) {
  if (rows.empty()) return "null";
  std::string out;
  for (const auto& p : rows) {
    out += p.name + ";" + p.avatar + ";" + std::to_string(p.total.score) + ";" + p.id;
    out += proved ? ";proved\n" : "\n";
  }
  return out;
}

std::string levelListJson(const std::vector<LevelRow>& rows) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& row : rows) {
    list.push_back(
        {{"name", row.name}, {"score", std::to_string(row.score)}, {"avatar", row.avatar}, {"facebookID", row.id}});
    // Only proved entries say so: the lists of old clients read as they always did.
    if (row.proved) list.back()["proved"] = "1";
  }
  return list.dump();
}

Reply sharedReply(std::shared_ptr<const SharedReply> shared, const char* contentType) {
  Reply r;
  r.contentType = contentType;
  r.shared = std::move(shared);
  return r;
}

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kJson = "application/json";
// Level lists kept ready at most; past it one goes (a level's reply is about 2 KB).
constexpr size_t kKeptLevelsMax = 1024;
// Posts in one transaction at most: a bound on how long one commit holds the writer.
constexpr size_t kGroupMax = 256;

}  // namespace

Leaderboard::Leaderboard(std::unique_ptr<Storage> storage, const LeaderboardOptions& options, RequestLog& log)
    : storage_(std::move(storage)),
      options_(options),
      log_(log),
      ranks_(openRankBackend(options.ranks, *storage_, log)),
      postLimiter_(options.postsPerMinute, options.postBurst) {
  // A kept list is dropped only by posts that pass through store(); if scores could change
  // elsewhere, it would go stale. Set before the thread starts, which reads it without a lock.
  keepReplies_ = ranks_->seesEveryWrite();
  if (storage_->groupsPosts()) committer_ = std::thread([this] { commitLoop(); });
}

Leaderboard::~Leaderboard() {
  if (!committer_.joinable()) return;  // a probe on the workers finished before they stopped
  {
    std::lock_guard lock(waitingMutex_);
    closing_ = true;
  }
  postsArrived_.notify_one();
  committer_.join();
}

void Leaderboard::load() { ranks_->load(); }

bool Leaderboard::isEndpoint(std::string_view name) {
  for (auto e : kEndpoints)
    if (e == name) return true;
  return false;
}

bool Leaderboard::healthy() { return storage_->healthy(); }

void Leaderboard::Outcomes::note(bool ok, const std::string& error) {
  if (ok) {
    lastOk = Clock::now();
  } else {
    lastFailure = Clock::now();
    lastError = error;
  }
}

void Leaderboard::noteCommit(bool ok, const std::string& error) {
  std::lock_guard lock(healthMutex_);
  commits_.note(ok, error);
}

void Leaderboard::checkHealth(const HealthDone& done) {
  // A post's commit that failed speaks for the store this long: a probe writes pages that are
  // there already and can fit where a post that needs new ones does not (a disk that is full).
  // After it, with no post since (a load balancer sends none to a process it took out), a probe
  // write decides, so a store that has room again comes back.
  constexpr auto kFailureHolds = std::chrono::seconds(10);
  // Within this time the last commit or probe that went through speaks for the store.
  constexpr auto kFresh = std::chrono::seconds(1);
  auto now = Clock::now();
  std::optional<StoreHealth> known;
  {
    std::lock_guard lock(healthMutex_);
    auto recent = [&](Clock::time_point t) { return t != Clock::time_point{} && now - t < kFresh; };
    if (commits_.failedLast() && now - commits_.lastFailure < kFailureHolds) {
      known = StoreHealth{false, commits_.lastError};
    } else if ((!commits_.failedLast() && recent(commits_.lastOk)) ||
               (!probes_.failedLast() && recent(probes_.lastOk))) {
      known = StoreHealth{true, {}};
    } else if (probes_.failedLast() && recent(probes_.lastFailure)) {
      known = StoreHealth{false, probes_.lastError};
    } else {
      healthWaiting_.push_back(done);
      if (probing_) return;  // the probe under way answers this one too
      probing_ = true;
    }
  }
  if (known) return done(*known);
  if (committer_.joinable()) {
    {
      std::lock_guard lock(waitingMutex_);
      probeWanted_ = true;
    }
    postsArrived_.notify_one();
  } else if (workers_ == nullptr) {
    runProbe();
  } else if (!workers_->submit([this] { runProbe(); })) {
    answerProbe(StoreHealth{false, "the store's workers are all busy"});
  }
}

void Leaderboard::runProbe() {
  StoreHealth health;
  try {
    storage_->probeWrite();
  } catch (const StorageError& e) {
    health = StoreHealth{false, e.what()};
  }
  {
    std::lock_guard lock(healthMutex_);
    probes_.note(health.ok, health.reason);
  }
  answerProbe(health);
}

void Leaderboard::answerProbe(const StoreHealth& health) {
  std::vector<HealthDone> waiting;
  {
    std::lock_guard lock(healthMutex_);
    waiting.swap(healthWaiting_);
    probing_ = false;
  }
  for (auto& done : waiting) done(health);
}

std::string Leaderboard::writeInGroup(std::function<void(sqlite3*)> write) {
  if (!committer_.joinable()) return "this store commits no writes in groups";
  std::promise<std::string> committed;
  auto future = committed.get_future();
  {
    std::lock_guard lock(waitingMutex_);
    if (closing_) return "the server is stopping";
    waitingWrites_.push_back(
        WaitingWrite{std::move(write), [&committed](std::string error) { committed.set_value(std::move(error)); }});
  }
  postsArrived_.notify_one();
  return future.get();
}

// Waits for the callback, so answered outlives the lambda's reference to it. On the committer
// thread a queued post would wait for itself.
Reply Leaderboard::handle(std::string_view name, std::string_view body, const std::string& peer) {
  std::promise<Reply> answered;
  auto future = answered.get_future();
  handleAsync(name, body, peer, [&answered](Reply r) { answered.set_value(std::move(r)); });
  Reply r = future.get();
  if (r.shared) r.body = std::string(r.shared->body());
  return r;
}

void Leaderboard::handleAsync(std::string_view name, std::string_view body, const std::string& peer, Done done) {
  auto parsed = Form::parse(body);
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    return done(
        refused(error(400, *problem), name.rfind("Post", 0) == 0 ? PostRefusal::InvalidField : PostRefusal::None));
  }
  const Form& form = std::get<Form>(parsed);
  Reply reply = error(404, "no such endpoint");
  try {
    if (name == "PostData.php" || name == "PostLevelScore.php") {
      auto checked = checkPost(name, form, peer);
      if (auto* refusal = std::get_if<Reply>(&checked)) return done(std::move(*refusal));
      PostOp& post = std::get<PostOp>(checked);
      if (post.level > 0 && prover_) return proveThenCommit(form, std::move(post), std::move(done));
      return commitPost(std::move(post), std::move(done));
    }
    if (name == "GetDataWorld.php") reply = getDataWorld(form);
    if (name == "GetDataFriend.php") reply = getDataFriend(form);
    if (name == "GetMyRank.php") reply = getMyRank(form);
    if (name == "GetLoadData.php") reply = getLoadData(form);
    if (name == "GetLevelTopScore.php") reply = getLevelTopScore(form);
  } catch (const StorageError& e) {
    reply = storageFailureReply(log_, e);
  }
  done(std::move(reply));
}

void Leaderboard::commitPost(PostOp post, Done done) {
  if (!committer_.joinable()) return done(std::move(store({std::move(post)}, nullptr).front()));
  {
    std::lock_guard lock(waitingMutex_);
    waiting_.push_back(Waiting{std::move(post), std::move(done)});
  }
  postsArrived_.notify_one();
}

void Leaderboard::proveThenCommit(const Form& form, PostOp post, Done done) {
  ScoreProver::Claim claim;
  claim.level = post.level;
  claim.score = post.score;
  const std::string* record = form.find("record");
  if (record && prover_->options().verify) {
    // The result the game says it reached, beside the score the token carries.
    FieldReader in(form);
    claim.stars = static_cast<int>(in.integer("stars", 0, 3));
    claim.won = in.integer("won", 0, 1) == 1;
    if (!in.ok()) return done(refused(error(400, in.error(), post.player.id), PostRefusal::InvalidField));
    auto bytes = tc::base64Decode(*record);
    if (!bytes)
      return done(refused(error(400, "field \"record\" is not Base64", post.player.id), PostRefusal::BadRecord));
    claim.record = std::move(*bytes);
  }
  auto decided = [this, post = std::move(post), done = std::move(done)](const ProofVerdict& v) mutable {
    if (v.kind == ProofVerdict::Kind::REFUSED) {
      log_.note("level " + std::to_string(post.level) + " score of " + post.player.id + " refused: " + v.message);
      return done(refused(error(v.status, v.message, post.player.id), v.refusal));
    }
    post.proved = v.kind == ProofVerdict::Kind::PROVED;
    commitPost(std::move(post), std::move(done));
  };
  // Only a replay takes long: it goes to the prover's threads, off the event loops.
  if (claim.record.empty()) return decided(prover_->decide(claim));
  prover_->submit(std::move(claim), std::move(decided));
}

std::variant<PostOp, Reply> Leaderboard::checkPost(std::string_view name, const Form& form, const std::string& peer) {
  auto checked = name == "PostData.php" ? checkTotalPost(form) : checkLevelPost(form);
  if (auto* post = std::get_if<PostOp>(&checked)) {
    // Comes after the other checks, so a post refused for its fields or score doesn't use up the
    // peer's allowance.
    if (!postLimiter_.allow(peer))
      return refused(error(429, "too many posts, try again later", post->player.id), PostRefusal::RateLimited);
  }
  return checked;
}

std::variant<PostOp, Reply> Leaderboard::checkTotalPost(const Form& form) {
  FieldReader in(form);
  // Fields are read on after a bad one; checkScore() asks in.ok() once for all of them. level is
  // left alone, as store() takes 0 for a total.
  in.expectTable("user");
  PostOp post;
  Profile& p = post.player;
  p.avatar = in.avatar("avatar");
  p.id = in.playerId("facebookID");
  std::string token = in.text("score", FieldLimits::kScoreTokenMax);
  std::string k = in.text("k", 20);
  p.name = in.name("name");
  // Read only to refuse a bad value; neither this nor idDevice goes into the post.
  in.email("email");
  in.deviceId("idDevice");
  return checkScore(form, in, post, token, k);
}

std::variant<PostOp, Reply> Leaderboard::checkLevelPost(const Form& form) {
  FieldReader in(form);
  in.expectTable("hightscorelevel");
  PostOp post;
  Profile& p = post.player;
  p.id = in.playerId("facebookID");
  p.avatar = in.avatar("avatar");
  p.name = in.name("name");
  std::string token = in.text("score", FieldLimits::kScoreTokenMax);
  std::string k = in.text("k", 20);
  // Starts at 1 because store() and keptReply() use level 0 for totals and the world list.
  post.level = static_cast<int>(in.integer("level", 1, FieldLimits::kLevelMax));
  return checkScore(form, in, post, token, k);
}

// What both posts check once their fields are read: the fields, the account's guard, the score.
std::variant<PostOp, Reply> Leaderboard::checkScore(const Form& form, const FieldReader& in, PostOp& post,
                                                    const std::string& token, const std::string& k) {
  const std::string& id = post.player.id;
  // Must come first: after a failed read the values may be unfit for the guard or the decoder.
  if (!in.ok()) return refused(error(400, in.error(), id), PostRefusal::InvalidField);
  if (postCheck_)
    if (auto refusal = postCheck_(form, id)) return *refusal;
  auto score = decodeScoreToken(token, k);
  if (auto* problem = std::get_if<std::string>(&score)) return refused(error(400, *problem, id), PostRefusal::BadScore);
  post.score = std::get<int64_t>(score);
  return std::move(post);
}

std::vector<Reply> Leaderboard::store(const std::vector<PostOp>& posts, std::vector<GroupWrite>* writes) {
  std::vector<Reply> replies;
  replies.reserve(posts.size());
  auto lock = ranks_->lockWrites();
  std::vector<PostOutcome> outcomes;
  try {
    outcomes = storage_->postGroup(posts, writes);
  } catch (const StorageError& e) {
    // The group's commit failed: none of it is stored, so none of it is "Done".
    noteCommit(false, e.what());
    if (writes != nullptr)
      for (GroupWrite& w : *writes) w.error = e.what();
    for (const PostOp& post : posts) {
      replies.push_back(storageFailureReply(log_, e));
      replies.back().playerId = post.player.id;
    }
    return replies;
  }
  // A store that commits each post alone failed to commit the one whose statements failed; in a
  // group only its savepoint was undone and the commit went through.
  bool committed = true;
  std::string failure;
  for (const PostOutcome& outcome : outcomes)
    if (!outcome.error.empty() && !storage_->groupsPosts()) committed = false, failure = outcome.error;
  noteCommit(committed, failure);
  for (size_t i = 0; i < posts.size(); ++i) {
    const PostOp& post = posts[i];
    const PostOutcome& outcome = outcomes[i];
    if (!outcome.error.empty()) {
      replies.push_back(storageFailureReply(log_, StorageError(outcome.error)));
      replies.back().playerId = post.player.id;
      continue;
    }
    const TotalChange& change = outcome.result.total;
    ranks_->follow(post.player, change);
    // The world rank after this post: a total's reply, and whether it is in the world's lists.
    std::optional<int64_t> rank;
    if (post.level == 0 || keepReplies_) rank = ranks_->rankOf(post.player.id, change.after);
    if (keepReplies_) forgetChanged(post, *rank);
    std::string done = post.level > 0 ? "Done:" + std::to_string(post.level) + ":" +
                                            std::to_string(outcome.result.levelBest) + (post.proved ? ":proved" : "")
                                      : "Done:" + std::to_string(change.after.score) + ":" + std::to_string(*rank);
    replies.push_back(text(std::move(done), post.player.id));
  }
  return replies;
}

void Leaderboard::commitLoop() {
  std::vector<Waiting> group;
  std::vector<PostOp> posts;
  std::vector<WaitingWrite> others;
  std::vector<GroupWrite> writes;
  std::unique_lock lock(waitingMutex_);
  for (;;) {
    postsArrived_.wait(lock,
                       [this] { return closing_ || !waiting_.empty() || !waitingWrites_.empty() || probeWanted_; });
    bool probe = std::exchange(probeWanted_, false);
    if (waiting_.empty() && waitingWrites_.empty() && !probe) return;  // closing, and every post answered
    // Whatever arrived while the last group committed goes into this one.
    while (!waiting_.empty() && group.size() < kGroupMax) {
      group.push_back(std::move(waiting_.front()));
      waiting_.pop_front();
    }
    while (!waitingWrites_.empty() && others.size() < kGroupMax) {
      others.push_back(std::move(waitingWrites_.front()));
      waitingWrites_.pop_front();
    }
    lock.unlock();
    if (!group.empty() || !others.empty()) {
      for (auto& w : group) posts.push_back(std::move(w.post));
      for (auto& w : others) writes.push_back(GroupWrite{std::move(w.apply), {}});
      std::vector<Reply> replies;
      try {
        replies = store(posts, &writes);
      } catch (const std::exception& e) {
        log_.note(std::string("internal error: ") + e.what());
        replies.assign(group.size(), error(500, "internal error"));
        for (GroupWrite& w : writes) w.error = "internal error";
      }
      for (size_t i = 0; i < group.size(); ++i) group[i].done(std::move(replies[i]));
      for (size_t i = 0; i < others.size(); ++i) others[i].done(std::move(writes[i].error));
      group.clear();
      posts.clear();
      others.clear();
      writes.clear();
    }
    // Asked by /healthz when no commit spoke for the store lately: on this thread, the only writer.
    if (probe) runProbe();
    lock.lock();
  }
}

Reply Leaderboard::getDataWorld(const Form& form) {
  FieldReader in(form);
  in.expectTable("user");
  int limit = static_cast<int>(in.integer("limit", 1, FieldLimits::kListLimitMax));
  const std::string* provedOnly = form.find("proved");
  if (provedOnly && *provedOnly != "0" && *provedOnly != "1") in.fail("field \"proved\" must be 0 or 1");
  if (!in.ok()) return error(400, in.error());
  // The ranks (in memory or in Redis) order totals as posted; sums of proved scores are asked of the
  // store itself, and not kept ready.
  if (provedOnly && *provedOnly == "1") return text(listLines(storage_->worldTopProved(limit), true));
  if (keepReplies_) return sharedReply(keptReply(0, limit), kText);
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
  std::vector<std::string_view> ids;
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
      ids.push_back(id);
    }
    if (end == list.size()) break;
  }
  if (ids.empty()) return text("null");
  // A list as the game sends it is a few dozen ids, which the order tells apart itself; only a
  // long one is counted for repeats here.
  auto distinct = [&ids] {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  };
  if (ids.size() > options_.friendIdsMax) distinct();
  if (ids.size() > options_.friendIdsMax) return error(400, "field \"fb_list\" names too many players");
  // The in-process order writes the lines from memory at once; a shared one gives rows.
  std::string lines;
  if (ranks_->appendLines(ids, limit, lines)) return text(lines.empty() ? std::string("null") : std::move(lines));
  distinct();
  return text(listLines(ranks_->players(std::vector<std::string>(ids.begin(), ids.end()), limit)));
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
  const std::string* provedOnly = form.find("proved");
  if (provedOnly && *provedOnly != "0" && *provedOnly != "1") in.fail("field \"proved\" must be 0 or 1");
  if (!in.ok()) return error(400, in.error());
  if (provedOnly && *provedOnly == "1") {
    Reply r = text(levelListJson(storage_->levelTopProved(level, options_.levelTopSize)));
    r.contentType = kJson;
    return r;
  }
  if (keepReplies_) return sharedReply(keptReply(level, options_.levelTopSize), kJson);
  Reply r = text(levelListJson(storage_->levelTop(level, options_.levelTopSize)));
  r.contentType = kJson;
  return r;
}

// level 0: the world list of `limit` players.
std::shared_ptr<const SharedReply> Leaderboard::keptReply(int level, int limit) {
  // Call find with repliesMutex_ held. limit is an index, so world_ needs a slot for
  // kListLimitMax, the highest the field check lets through.
  auto find = [&]() -> std::shared_ptr<const SharedReply> {
    if (level == 0) return world_[static_cast<size_t>(limit)];
    auto it = levels_.find(level);
    return it == levels_.end() ? nullptr : it->second.reply;
  };
  {
    std::lock_guard lock(repliesMutex_);
    if (auto kept = find()) return kept;
  }
  // Under the write lock no post commits between this read and keeping it.
  auto writes = ranks_->lockWrites();
  {
    std::lock_guard lock(repliesMutex_);
    if (auto kept = find()) return kept;  // another request filled it meanwhile
  }
  if (level == 0) {
    auto reply = std::make_shared<const SharedReply>(makeSharedReply(200, kText, listLines(ranks_->worldTop(limit))));
    std::lock_guard lock(repliesMutex_);
    world_[static_cast<size_t>(limit)] = reply;
    return reply;
  }
  auto rows = storage_->levelTop(level, limit);
  KeptLevel kept;
  kept.reply = std::make_shared<const SharedReply>(makeSharedReply(200, kJson, levelListJson(rows)));
  // A short list is open to any score; a full one only to a score above lastScore. forgetChanged()
  // tests just that.
  kept.full = rows.size() >= static_cast<size_t>(limit);
  kept.lastScore = rows.empty() ? 0 : rows.back().score;
  // The ids are moved out, so the JSON has to be built first.
  for (auto& row : rows) kept.ids.push_back(std::move(row.id));
  std::lock_guard lock(repliesMutex_);
  if (levels_.size() >= kKeptLevelsMax) forgetLevel(levels_.begin()->first);
  for (const auto& id : kept.ids) levelsOf_[id].push_back(level);
  auto reply = kept.reply;
  levels_.emplace(level, std::move(kept));
  return reply;
}

void Leaderboard::forgetChanged(const PostOp& post, int64_t worldRank) {
  // Every post refreshes the name and avatar, so a list that shows the player changes with it,
  // and a better score changes the lists it enters.
  bool world = worldRank <= FieldLimits::kListLimitMax;
  std::lock_guard lock(repliesMutex_);
  // Lists of all lengths go, even those too short to reach the player: rank 40, if within the
  // limit, also clears the top 10.
  if (world) world_.fill(nullptr);
  if (post.level > 0) {
    auto it = levels_.find(post.level);
    // With a full list ending at 500, a post of 501 drops it and one of 500 leaves it, unless the
    // player is already shown.
    if (it != levels_.end() && (!it->second.full || post.score > it->second.lastScore)) forgetLevel(post.level);
  }
  // Looked up only now, since forgetLevel() above may have erased this entry.
  auto shown = levelsOf_.find(post.player.id);
  if (shown == levelsOf_.end()) return;
  std::vector<int> levels = shown->second;  // forgetLevel edits the entry
  for (int level : levels) forgetLevel(level);
}

// Call with repliesMutex_ held. Connections still sending the old reply keep it through their own
// shared_ptr.
void Leaderboard::forgetLevel(int level) {
  auto it = levels_.find(level);
  if (it == levels_.end()) return;
  for (const auto& id : it->second.ids) {
    auto shown = levelsOf_.find(id);
    if (shown == levelsOf_.end()) continue;
    std::erase(shown->second, level);
    // Leaves no empty entries, or the map would grow with each player ever shown.
    if (shown->second.empty()) levelsOf_.erase(shown);
  }
  // Last, because the loop walks the ids stored in this entry.
  levels_.erase(it);
}

}  // namespace tc::server
