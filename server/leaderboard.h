#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "server/metrics.h"
#include "server/rank_backend.h"
#include "server/rate_limiter.h"
#include "server/request_log.h"
#include "server/storage.h"

namespace tc::server {

// A reply every client gets alike, kept ready as the whole HTTP/1.1 keep-alive reply.
struct SharedReply {
  std::string wire;
  size_t bodyOffset = 0;
  std::string_view body() const { return std::string_view(wire).substr(bodyOffset); }
};

struct Reply {
  unsigned status = 200;
  const char* contentType = "text/plain; charset=utf-8";  // one of the server's own constants
  std::string body;
  std::string playerId;                     // for the log line only
  PostRefusal refusal = PostRefusal::None;  // for the metrics
  AccountRefusal accountRefusal = AccountRefusal::None;
  bool storeFailure = false;
  // Set (and body left empty) for a reply kept ready: its bytes as they go out.
  std::shared_ptr<const SharedReply> shared;
};

struct LeaderboardOptions {
  int levelTopSize = 20;
  int postsPerMinute = 120;  // per peer address; 0 turns the limit off
  int postBurst = 30;
  // Friends lists grow on the game's side with every view, so they may repeat ids.
  size_t friendEntriesMax = 20000;
  size_t friendIdsMax = 5000;
  size_t friendListBytesMax = 512 * 1024;
  RankOptions ranks;  // where the world order lives
};

// Whether the store can commit now, and if not why (its own words, one line).
struct StoreHealth {
  bool ok = true;
  std::string reason;
};

class StoreWorkers;
class ScoreProver;

// The seven endpoints of the game's protocol over a Storage, with the world
// order (RankBackend) told of every committed change to a total.
class Leaderboard {
 public:
  Leaderboard(std::unique_ptr<Storage> storage, const LeaderboardOptions& options, RequestLog& log);
  ~Leaderboard();  // stores and answers every post still waiting, then stops the committer
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;

  // Builds or finds the world order; call once before serving.
  void load();

  static bool isEndpoint(std::string_view name);
  // name is the endpoint after the base path, e.g. "PostData.php".
  // Waits for a post's commit; a reply kept ready comes with its body filled in.
  Reply handle(std::string_view name, std::string_view body, const std::string& peer);
  // The same without waiting: done gets the reply at once, or, for a post the store commits in
  // groups, on the committer's thread once the commit that holds the post has succeeded (or
  // failed). The body is read before this returns.
  using Done = std::function<void(Reply)>;
  void handleAsync(std::string_view name, std::string_view body, const std::string& peer, Done done);
  bool healthy();
  // Says whether the store commits: at once from the last commit when it is recent, else after a
  // probe write (on the committer, or on the workers for a store without one). `done` may run on
  // another thread.
  using HealthDone = std::function<void(StoreHealth)>;
  void checkHealth(const HealthDone& done);
  // Where a probe of a store without a committer runs; without workers it runs in the caller.
  void setWorkers(StoreWorkers* workers) { workers_ = workers; }

  // For a store that commits in groups: runs `write` inside the next group's transaction and
  // waits for that commit. Returns "" once committed, else why it was not (nothing of it stored).
  std::string writeInGroup(std::function<void(sqlite3*)> write);
  bool commitsInGroups() const { return committer_.joinable(); }

  size_t playerCount() { return ranks_->playerCount(); }

  // Asked before every post is stored: an answer refuses the post with it.
  using PostCheck = std::function<std::optional<Reply>(const class Form& form, const std::string& playerId)>;
  void setPostCheck(PostCheck check) { postCheck_ = std::move(check); }
  // Level posts go through it before they are stored (null: every level score stays unproved).
  void setProver(ScoreProver* prover) { prover_ = prover; }

 private:
  // A post that passed every check, or the reply that refuses it.
  std::variant<PostOp, Reply> checkTotalPost(const class Form& form);
  std::variant<PostOp, Reply> checkLevelPost(const Form& form);
  std::variant<PostOp, Reply> checkScore(const Form& form, const class FieldReader& in, PostOp& post,
                                         const std::string& token, const std::string& k);
  std::variant<PostOp, Reply> checkPost(std::string_view name, const Form& form, const std::string& peer);
  // Hands a post that passed its checks to the store, and its reply to `done`.
  void commitPost(PostOp post, Done done);
  // A level post's game, replayed when it carries one; then the post is committed or refused.
  void proveThenCommit(const Form& form, PostOp post, Done done);
  // Stores posts together and answers each; the replies kept ready that they change are
  // dropped before any answer leaves.
  std::vector<Reply> store(const std::vector<PostOp>& posts, std::vector<GroupWrite>* writes);
  void commitLoop();

  Reply getDataWorld(const Form& form);
  Reply getDataFriend(const Form& form);
  Reply getMyRank(const Form& form);
  Reply getLoadData(const Form& form);
  Reply getLevelTopScore(const Form& form);

  std::unique_ptr<Storage> storage_;
  LeaderboardOptions options_;
  RequestLog& log_;
  std::unique_ptr<RankBackend> ranks_;
  RateLimiter postLimiter_;
  PostCheck postCheck_;
  ScoreProver* prover_ = nullptr;

  // Posts waiting for the committer (stores that commit in groups only), and other writes to
  // the same store that join their transaction.
  struct Waiting {
    PostOp post;
    Done done;
  };
  struct WaitingWrite {
    std::function<void(sqlite3*)> apply;
    std::function<void(std::string error)> done;
  };
  std::mutex waitingMutex_;
  std::condition_variable postsArrived_;
  std::deque<Waiting> waiting_;
  std::deque<WaitingWrite> waitingWrites_;
  bool probeWanted_ = false;
  bool closing_ = false;
  std::thread committer_;

  // What the last commits and probes said, for /healthz.
  using Clock = std::chrono::steady_clock;
  struct Outcomes {
    Clock::time_point lastOk{};
    Clock::time_point lastFailure{};
    std::string lastError;
    void note(bool ok, const std::string& error);
    bool failedLast() const { return lastFailure > lastOk; }
  };
  void noteCommit(bool ok, const std::string& error = {});
  void runProbe();
  void answerProbe(const StoreHealth& health);
  std::mutex healthMutex_;
  Outcomes commits_;  // of posts and other real writes
  Outcomes probes_;
  bool probing_ = false;
  std::vector<HealthDone> healthWaiting_;
  StoreWorkers* workers_ = nullptr;

  // Replies kept ready: only while this process sees every write (the in-process order).
  // Filled under the write lock, so no post commits between reading the store and keeping
  // what it gave; dropped by the post that changes them before it is answered.
  std::shared_ptr<const SharedReply> keptReply(int level, int limit);
  void forgetChanged(const PostOp& post, int64_t worldRank);
  void forgetLevel(int level);  // under repliesMutex_
  struct KeptLevel {
    std::shared_ptr<const SharedReply> reply;
    std::vector<std::string> ids;
    int64_t lastScore = 0;
    bool full = false;
  };
  bool keepReplies_ = false;
  std::mutex repliesMutex_;
  std::array<std::shared_ptr<const SharedReply>, 101> world_;  // by limit
  std::unordered_map<int, KeptLevel> levels_;
  std::unordered_map<std::string, std::vector<int>> levelsOf_;  // player id -> kept levels listing it
};

}  // namespace tc::server
