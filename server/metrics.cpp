/*
 * Counts requests, refused posts and store errors in relaxed atomic counters and writes them out
 * as Prometheus text. A request's path is first mapped to an endpoint, which then picks the row of
 * status counts and the latency histogram to add to. render reads those counters while other
 * threads may be adding to them, so its output is not a snapshot of one moment. Players, open
 * connections and dropped log lines are passed in by the caller.
 */
#include "server/metrics.h"

#include <algorithm>
#include <cstdio>

#ifndef TC_VERSION
#define TC_VERSION "unknown"
#endif

namespace tc::server {

namespace {

// Indexed by Endpoint, so the order must follow the enum. endpointFor also matches request names
// against the entries before Healthz.
constexpr std::array<std::string_view, static_cast<size_t>(Metrics::Endpoint::Count)> kEndpointNames = {
    "PostData.php",    "PostLevelScore.php",   "GetDataWorld.php", "GetDataFriend.php", "GetMyRank.php",
    "GetLoadData.php", "GetLevelTopScore.php", "healthz",          "metrics",           "other",
};

// Indexed by PostRefusal in enum order; the empty first entry stands for None, which is not
// printed.
constexpr std::array<std::string_view, static_cast<size_t>(PostRefusal::Count)> kRefusalNames = {
    "", "invalid_field", "bad_score", "rate_limited", "not_a_form", "bad_token",
};

std::string seconds(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

void header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

}  // namespace

// The two fixed paths are matched whole, before the base path is looked at. Below the base, the
// loop stops at Healthz, so a base path followed by "healthz" counts as Other, as does a name with
// anything appended to it.
Metrics::Endpoint Metrics::endpointFor(std::string_view path, std::string_view base) {
  if (path == "/healthz") return Endpoint::Healthz;
  if (path == "/metrics") return Endpoint::Metrics;
  if (path.size() > base.size() && path.substr(0, base.size()) == base) {
    std::string_view name = path.substr(base.size());
    for (size_t i = 0; i < static_cast<size_t>(Endpoint::Healthz); ++i)
      if (kEndpointNames[i] == name) return static_cast<Endpoint>(i);
  }
  return Endpoint::Other;
}

void Metrics::request(Endpoint endpoint, unsigned status, std::chrono::microseconds took) {
  size_t e = static_cast<size_t>(endpoint);
  // Starts at the last slot, whose 0 is a placeholder: a status not found in the list, such as
  // 302, stays there and is printed as "other".
  size_t s = kStatuses.size() - 1;
  for (size_t i = 0; i + 1 < kStatuses.size(); ++i)
    if (kStatuses[i] == status) s = i;
  requests_[e][s].fetch_add(1, std::memory_order_relaxed);

  Histogram& h = latency_[e];
  double secs = static_cast<double>(took.count()) / 1e6;
  // Finds the first bound that is not below the time: 3000 microseconds is 0.003 s, which passes
  // 0.0005, 0.001 and 0.0025 and lands in bucket 3 (0.005). A time above 10 s runs off the end
  // into the extra +Inf bucket.
  size_t b = 0;
  while (b < kBuckets.size() && secs > kBuckets[b]) ++b;
  h.buckets[b].fetch_add(1, std::memory_order_relaxed);
  // A negative time adds 0, since the cast to unsigned would turn it into a huge sum.
  h.sumMicros.fetch_add(static_cast<uint64_t>(took.count() > 0 ? took.count() : 0), std::memory_order_relaxed);
  h.count.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::postRefused(PostRefusal reason) {
  // None means the post was not refused, and Count is one past the end of refused_.
  if (reason == PostRefusal::None || reason == PostRefusal::Count) return;
  refused_[static_cast<size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::storeError() { storeErrors_.fetch_add(1, std::memory_order_relaxed); }

std::string Metrics::render(const Gauges& gauges) const {
  std::string out;
  header(out, "tumblecrate_http_requests_total", "counter", "Requests answered, by endpoint and status.");
  for (size_t e = 0; e < kEndpoints; ++e) {
    for (size_t s = 0; s < kStatuses.size(); ++s) {
      uint64_t n = requests_[e][s].load(std::memory_order_relaxed);
      if (n == 0) continue;
      std::string status = kStatuses[s] ? std::to_string(kStatuses[s]) : "other";
      out += "tumblecrate_http_requests_total{endpoint=\"" + std::string(kEndpointNames[e]) + "\",status=\"" + status +
             "\"} " + std::to_string(n) + "\n";
    }
  }

  header(out, "tumblecrate_http_request_duration_seconds", "histogram",
         "Time from a whole request to its reply, by endpoint.");
  for (size_t e = 0; e < kEndpoints; ++e) {
    const Histogram& h = latency_[e];
    uint64_t count = h.count.load(std::memory_order_relaxed);
    if (count == 0) continue;
    std::string label = "endpoint=\"" + std::string(kEndpointNames[e]) + "\"";
    uint64_t cumulative = 0;
    for (size_t b = 0; b <= kBuckets.size(); ++b) {
      // The buckets are stored separately but Prometheus expects running totals: stored 2, 0, 3 is
      // printed as 2, 2, 5.
      cumulative += h.buckets[b].load(std::memory_order_relaxed);
      std::string le = b < kBuckets.size() ? seconds(kBuckets[b]) : "+Inf";
      // Counted one by one while requests run: +Inf must still equal _count.
      if (b == kBuckets.size()) cumulative = std::max(cumulative, count);
      out += "tumblecrate_http_request_duration_seconds_bucket{" + label + ",le=\"" + le + "\"} " +
             std::to_string(cumulative) + "\n";
    }
    out += "tumblecrate_http_request_duration_seconds_sum{" + label + "} " +
           seconds(static_cast<double>(h.sumMicros.load(std::memory_order_relaxed)) / 1e6) + "\n";
    // Prints the running total, not the count read earlier, because requests may finish during the
    // loop. If count was read as 4 and the buckets add up to 5, both +Inf and _count say 5.
    out += "tumblecrate_http_request_duration_seconds_count{" + label + "} " + std::to_string(cumulative) + "\n";
  }

  header(out, "tumblecrate_posts_refused_total", "counter", "Score posts refused before storing, by reason.");
  // Starts at 1 to skip None. Reasons with a zero count are printed too, unlike the request series
  // above.
  for (size_t r = 1; r < refused_.size(); ++r) {
    out += "tumblecrate_posts_refused_total{reason=\"" + std::string(kRefusalNames[r]) + "\"} " +
           std::to_string(refused_[r].load(std::memory_order_relaxed)) + "\n";
  }

  header(out, "tumblecrate_store_errors_total", "counter", "Store operations that failed.");
  out += "tumblecrate_store_errors_total " + std::to_string(storeErrors_.load(std::memory_order_relaxed)) + "\n";

  header(out, "tumblecrate_log_lines_dropped_total", "counter", "Request log lines dropped: the log's queue was full.");
  out += "tumblecrate_log_lines_dropped_total " + std::to_string(gauges.logLinesDropped) + "\n";

  header(out, "tumblecrate_players", "gauge", "Players with a record.");
  out += "tumblecrate_players " + std::to_string(gauges.players) + "\n";

  header(out, "tumblecrate_open_connections", "gauge", "Client connections open now.");
  out += "tumblecrate_open_connections " + std::to_string(gauges.openConnections) + "\n";

  header(out, "tumblecrate_build_info", "gauge", "The server's version.");
  out += "tumblecrate_build_info{version=\"" TC_VERSION "\"} 1\n";
  return out;
}

}  // namespace tc::server
