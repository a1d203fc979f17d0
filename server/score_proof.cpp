/*
 * Proves posted level scores by playing the game's record again on worker threads. submit() queues
 * a claim with its callback; a worker takes the oldest, and decide() decodes the record, finds the
 * level by the digest inside it, replays the game and compares the outcome with the claim. The
 * verdict goes to the callback on the worker's thread. load() fills the level map and the settings
 * without a lock, so it has to finish before the first claim is submitted. The queue and the
 * closing flag share one mutex.
 */
#include "server/score_proof.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "stage_loader.h"

namespace tc::server {

namespace {
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProofVerdict refusal(unsigned status, PostRefusal why, std::string message) {
  ProofVerdict v;
  v.kind = ProofVerdict::Kind::REFUSED;
  v.status = status;
  v.refusal = why;
  v.message = std::move(message);
  return v;
}

// An error without a refusal of its own falls to the default and counts as a bad record.
PostRefusal refusalOf(proof::RecordError e) {
  switch (e) {
    case proof::RecordError::TRUNCATED:
      return PostRefusal::TruncatedRecord;
    case proof::RecordError::TOO_MANY_COMMANDS:
      return PostRefusal::TooManyCommands;
    default:
      return PostRefusal::BadRecord;
  }
}

// A replay that never reached the game's end and one that ran too long get the same refusal:
// neither gives a final score to compare.
PostRefusal refusalOf(proof::ReplayError e) {
  switch (e) {
    case proof::ReplayError::TOO_MANY_COMMANDS:
      return PostRefusal::TooManyCommands;
    case proof::ReplayError::COMMAND_REFUSED:
      return PostRefusal::CommandRefused;
    case proof::ReplayError::TIMED_OUT:
      return PostRefusal::ReplayTimeout;
    case proof::ReplayError::NOT_ENDED:
    case proof::ReplayError::TOO_LONG:
      return PostRefusal::NotEnded;
    default:
      return PostRefusal::BadRecord;
  }
}
}  // namespace

ScoreProver::ScoreProver(const ProofOptions& options) : options_(options) {
  int n = options_.threads;
  // hardware_concurrency() may report 0, which the clamp lifts to one worker; 6 cores give 3
  // workers and 32 give 8.
  if (n <= 0) n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 8);
  // The workers start before load() has run; until a claim is queued they only wait.
  for (int k = 0; k < n; ++k) workers_.emplace_back([this] { work(); });
}

// Blocks until the queue is empty, because work() returns only then. Whatever the waiting
// callbacks use must still exist while this runs.
ScoreProver::~ScoreProver() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  arrived_.notify_all();
  for (auto& t : workers_) t.join();
}

std::string ScoreProver::load() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir(options_.levelsDir);
  if (options_.levelsDir.empty() || !fs::is_directory(dir, ec))
    return "no levels folder \"" + options_.levelsDir + "\": every level score is unproved";
  // With ec, a folder that cannot be opened gives an empty range instead of an exception, and no
  // level is known.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string stem = entry.path().stem().string();
    // Only names of one to five digits pass, so stoi below gets at most 99999 and cannot overflow;
    // "tunables.json" is skipped here too.
    if (entry.path().extension() != ".json" || stem.empty() ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }) || stem.size() > 5)
      continue;
    auto level = std::make_unique<Level>();
    level->number = std::stoi(stem);
    level->path = entry.path().string();
    // The key is the digest of the file's raw bytes, so a single changed space makes it another
    // level. Two files with equal bytes share one entry, and the one read later stays.
    levels_[proof::sha256(readFile(entry.path()))] = std::move(level);
  }
  // The rules' tunables, as the game reads them beside its levels.
  const std::string tunables = readFile(dir / "tunables.json");
  // Parsing without exceptions: a missing or malformed file gives a value that is not an object,
  // and the settings keep their defaults.
  const auto j = nlohmann::json::parse(tunables, nullptr, false);
  if (j.is_object()) {
    // Converts to the type of the field itself; a key that is absent or not a number leaves the
    // field as it was.
    auto num = [&j](const char* key, auto& field) {
      if (auto it = j.find(key); it != j.end() && it->is_number())
        field = it->get<std::remove_reference_t<decltype(field)>>();
    };
    num("swapTime", settings_.swapTime);
    num("destroyTime", settings_.destroyTime);
    num("dropTime", settings_.dropTime);
    num("hintDelay", settings_.hintDelay);
    num("scoreItem", settings_.scoreItem);
    num("finishedScoreItem", settings_.finishedScoreItem);
    num("plusMoves", settings_.plusMoves);
    if (auto it = j.find("showHint"); it != j.end() && it->is_boolean()) settings_.showHint = it->get<bool>();
  }
  return std::to_string(levels_.size()) + " levels to prove scores on from " + options_.levelsDir;
}

// Several workers may call this at once: the map is only read, and call_once lets one of them
// parse while the others wait for its result. A failed load is remembered as well, with data left
// null, and is not tried again.
const ScoreProver::Level* ScoreProver::levelOf(const proof::Digest& digest) {
  auto it = levels_.find(digest);
  if (it == levels_.end()) return nullptr;
  Level& l = *it->second;
  std::call_once(l.parsed, [&l] {
    StageLoader loader;
    if (loader.LoadLevelFile(l.path, l.number))
      l.data = std::make_unique<StageLevel>(static_cast<const StageLevel&>(loader));
    else
      l.error = loader.lastError();
  });
  return &l;
}

// Checks run from cheap to costly, so the replay starts only for a whole record of a known level
// with the claimed number. It changes no member except a level's first parse, which lets workers
// decide side by side.
ProofVerdict ScoreProver::decide(const Claim& claim) {
  if (claim.record.empty()) {
    if (options_.requireVerified)
      return refusal(403, PostRefusal::Unproved, "this server keeps only proved level scores: post the game's record");
    // A default verdict is UNPROVED with status 200.
    return {};
  }
  proof::RecordError error = proof::RecordError::NONE;
  auto record = proof::decode(claim.record, options_.limits.maxCommands, &error);
  if (!record) return refusal(400, refusalOf(error), std::string("the record is not whole: ") + proof::name(error));
  const Level* level = levelOf(record->levelDigest);
  if (!level || !level->data) {
    // A level this server does not have (another version of the game): kept, but not proved.
    if (options_.requireVerified)
      return refusal(403, PostRefusal::Unproved, "this server cannot prove scores on that level file");
    return {};
  }
  if (level->number != claim.level)
    return refusal(400, PostRefusal::LevelMismatch,
                   "the record is of level " + std::to_string(level->number) + ", not " + std::to_string(claim.level));
  const proof::ReplayResult r = proof::replay(*level->data, *record, options_.limits, settings_);
  if (r.error != proof::ReplayError::NONE)
    return refusal(400, refusalOf(r.error),
                   std::string("the game does not replay: ") + proof::name(r.error) + " (" + r.detail + ")");
  // All three must agree: the right score with one star too many is still refused.
  if (r.score != claim.score || r.stars != claim.stars || r.won != claim.won)
    return refusal(400, PostRefusal::ReplayMismatch,
                   "the game replays to score " + std::to_string(r.score) + ", " + std::to_string(r.stars) +
                       " stars, " + (r.won ? "won" : "not won") + ", not what was posted");
  ProofVerdict v;
  v.kind = ProofVerdict::Kind::PROVED;
  return v;
}

void ScoreProver::submit(Claim claim, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() < options_.queueMax && !closing_) {
      queue_.emplace_back(std::move(claim), std::move(done));
      arrived_.notify_one();
      return;
    }
  }
  // Reached when the queue is full or closing. The lock is released by now, so the callback may
  // call submit() again without deadlock.
  done(refusal(503, PostRefusal::ProverBusy, "too many games to prove, try again later"));
}

void ScoreProver::work() {
  // Replays give way to the event loops: a flood of games to prove slows the proving, not the
  // answers to everything else (health checks, lists).
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
  for (;;) {
    std::pair<Claim, Done> job;
    {
      std::unique_lock lock(mutex_);
      arrived_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      // The wait ends with an empty queue only on closing, so claims queued earlier are still
      // decided first.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    ProofVerdict v;
    // An exception that left the thread's function would end the whole process; here it becomes a
    // 503 for this one claim.
    try {
      v = decide(job.first);
    } catch (const std::exception& e) {
      v = refusal(503, PostRefusal::ProverBusy, std::string("the replay failed: ") + e.what());
    }
    job.second(std::move(v));
  }
}

}  // namespace tc::server
