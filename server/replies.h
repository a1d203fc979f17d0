#pragma once
// Replies shared by the leaderboard's endpoints and the accounts'.
#include <string>

#include "server/leaderboard.h"
#include "server/request_log.h"
#include "server/storage.h"

namespace tc::server {

inline Reply errorReply(unsigned status, std::string message, std::string playerId = {}) {
  Reply r;
  r.status = status;
  r.body = "Error: " + message;
  r.playerId = std::move(playerId);
  return r;
}

inline Reply textReply(std::string body, std::string playerId = {}) {
  Reply r;
  r.body = std::move(body);
  r.playerId = std::move(playerId);
  return r;
}

// The store failed: the log says why, the client only that nothing was stored.
inline Reply storageFailureReply(RequestLog& log, const StorageError& e) {
  log.note(std::string("storage failure: ") + e.what());
  Reply r = errorReply(503, "storage unavailable, nothing was stored");
  r.storeFailure = true;
  return r;
}

}  // namespace tc::server
