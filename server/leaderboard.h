#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/metrics.h"
#include "server/rank_backend.h"
#include "server/rate_limiter.h"
#include "server/request_log.h"
#include "server/storage.h"

namespace tc::server {

struct Reply {
  unsigned status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::string playerId;                     // for the log line only
  PostRefusal refusal = PostRefusal::None;  // for the metrics
  bool storeFailure = false;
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

// The seven endpoints of the game's protocol over a Storage, with the world
// order (RankBackend) told of every committed change to a total.
class Leaderboard {
 public:
  Leaderboard(std::unique_ptr<Storage> storage, const LeaderboardOptions& options, RequestLog& log);

  // Builds or finds the world order; call once before serving.
  void load();

  static bool isEndpoint(std::string_view name);
  // name is the endpoint after the base path, e.g. "PostData.php".
  Reply handle(std::string_view name, std::string_view body, const std::string& peer);
  bool healthy();

  size_t playerCount() { return ranks_->playerCount(); }

  // Asked before every post is stored: an answer refuses the post with it.
  using PostCheck = std::function<std::optional<Reply>(const class Form& form, const std::string& playerId)>;
  void setPostCheck(PostCheck check) { postCheck_ = std::move(check); }

 private:
  Reply postData(const class Form& form, const std::string& peer);
  Reply postLevelScore(const Form& form, const std::string& peer);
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
};

}  // namespace tc::server
