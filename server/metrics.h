#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tc::server {

// Why a post was refused before anything was stored.
// The last ones are a level post's game that the server replayed, or could not.
enum class PostRefusal {
  None,
  InvalidField,
  BadScore,
  RateLimited,
  NotAForm,
  BadToken,
  ReplayMismatch,
  CommandRefused,
  BadRecord,
  TruncatedRecord,
  TooManyCommands,
  NotEnded,
  ReplayTimeout,
  LevelMismatch,
  Unproved,
  ProverBusy,
  Count
};
// Why an account request was refused before the store was asked.
enum class AccountRefusal { None, AddressLimit, AccountLimit, CodeGuesses, RegisterLimit, Busy, Count };

// The numbers behind GET /metrics, written in the Prometheus text format.
// Every label value is one of a fixed set (unknown paths count as "other"),
// so a client cannot grow the output, and counting is lock-free.
class Metrics {
 public:
  enum class Endpoint {
    PostData,
    PostLevelScore,
    GetDataWorld,
    GetDataFriend,
    GetMyRank,
    GetLoadData,
    GetLevelTopScore,
    Register,
    GetProfile,
    Rename,
    AddFriend,
    RemoveFriend,
    GetFriends,
    Avatar,  // avatars/N.png
    Healthz,
    Metrics,
    Other,
    Count
  };

  // path: the request path without its query; base: the endpoints' base path.
  static Endpoint endpointFor(std::string_view path, std::string_view base);

  Metrics();

  void request(Endpoint endpoint, unsigned status, std::chrono::microseconds took);
  void postRefused(PostRefusal reason);
  void accountRefused(AccountRefusal reason);
  void storeError();

  struct Gauges {
    size_t players = 0;
    size_t openConnections = 0;
    uint64_t logLinesDropped = 0;
  };
  std::string render(const Gauges& gauges) const;

  // Upper bounds of the latency buckets, in seconds (+Inf follows).
  static constexpr std::array<double, 14> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,    0.25,  0.5,    1,     2.5,  5,     10};
  // Statuses the server answers with; anything else counts as "other".
  static constexpr std::array<unsigned, 15> kStatuses = {200, 400, 401, 403, 404, 405, 408, 413,
                                                         415, 429, 431, 500, 501, 503, 0};

 private:
  static constexpr size_t kEndpoints = static_cast<size_t>(Endpoint::Count);

  struct Histogram {
    std::array<std::atomic<uint64_t>, kBuckets.size() + 1> buckets{};  // not cumulative; last is +Inf
    std::atomic<uint64_t> count{0};
    std::atomic<uint64_t> sumMicros{0};
  };

  std::array<std::array<std::atomic<uint64_t>, kStatuses.size()>, kEndpoints> requests_{};
  std::array<Histogram, kEndpoints> latency_{};
  std::array<std::atomic<uint64_t>, static_cast<size_t>(PostRefusal::Count)> refused_{};
  std::array<std::atomic<uint64_t>, static_cast<size_t>(AccountRefusal::Count)> accountRefused_{};
  double startedUnixSeconds_ = 0;  // when /proc cannot tell
  std::atomic<uint64_t> storeErrors_{0};
};

}  // namespace tc::server
