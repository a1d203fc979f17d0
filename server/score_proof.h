#pragma once
// Level scores the server can prove: a post that carries the record of its game is played again
// through the board's rules, on worker threads of its own, and counts only when the replay ends
// in the posted score, stars and win. The levels are the server's own copy of the shipped level
// files, known by their digest and parsed once, on first use.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game_record.h"
#include "replay.h"
#include "server/metrics.h"
#include "stage_level.h"

namespace tc::server {

struct ProofOptions {
  bool verify = true;            // replay posts that carry a record (--verify-scores)
  bool requireVerified = false;  // refuse level posts that cannot be proved (--require-verified)
  std::string levelsDir;         // empty: the build tree's or the installed copy of the shipped levels
  int threads = 0;               // 0: half the cores, 1 to 8
  size_t queueMax = 4096;        // posts waiting for a replay; past it a post is answered 503
  proof::ReplayLimits limits;
};

struct ProofVerdict {
  enum class Kind { PROVED, UNPROVED, REFUSED };
  Kind kind = Kind::UNPROVED;
  unsigned status = 200;  // a refusal's HTTP status
  PostRefusal refusal = PostRefusal::None;
  std::string message;  // a refusal's text after "Error: "
};

class ScoreProver {
 public:
  explicit ScoreProver(const ProofOptions& options);
  ~ScoreProver();  // answers what waits, then stops the workers
  ScoreProver(const ScoreProver&) = delete;
  ScoreProver& operator=(const ScoreProver&) = delete;

  // Reads the levels folder: each "N.json" by its digest, and the tunables the rules read.
  // Returns a line for the log.
  std::string load();
  size_t levelsKnown() const { return levels_.size(); }
  const ProofOptions& options() const { return options_; }

  struct Claim {
    int level = 0;
    int64_t score = 0;
    int stars = 0;
    bool won = false;
    std::string record;  // the record's bytes
  };
  using Done = std::function<void(ProofVerdict)>;
  // Decides on a worker thread and calls `done` there; a full queue answers at once, in the caller.
  void submit(Claim claim, Done done);
  // The same in the caller's thread (tests, benchmarks).
  ProofVerdict decide(const Claim& claim);

 private:
  struct Level {
    int number = 0;
    std::string path;
    std::once_flag parsed;
    std::unique_ptr<StageLevel> data;  // null when the file did not parse
    std::string error;
  };
  const Level* levelOf(const proof::Digest& digest);
  void work();

  ProofOptions options_;
  rules::Settings settings_;
  std::map<proof::Digest, std::unique_ptr<Level>> levels_;  // filled by load(), then only read

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<Claim, Done>> queue_;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tc::server
