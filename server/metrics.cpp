/*
 * Counts requests, latencies, refusals and store errors in relaxed atomics, and renders them as
 * Prometheus text together with gauges from the caller and process figures read afresh at each
 * render. A path becomes an Endpoint first, and that value then indexes both the counters and the
 * name tables here, so each table must keep its enum's order. Rendering takes no lock: the numbers
 * in one output may come from slightly different moments, which the histogram part has to allow
 * for.
 */
#include "server/metrics.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef TC_VERSION
// Must stay a string literal, since the build info line joins it to its neighbours at compile
// time.
#define TC_VERSION "unknown"
#endif

namespace tc::server {

namespace {

// Indexed by Endpoint. The entries before "avatars" are also the exact names endpointFor matches
// in a path. The array's size comes from the enum, so an enumerator added without a name here
// still compiles and shifts or empties a label.
constexpr std::array<std::string_view, static_cast<size_t>(Metrics::Endpoint::Count)> kEndpointNames = {
    "PostData.php",
    "PostLevelScore.php",
    "GetDataWorld.php",
    "GetDataFriend.php",
    "GetMyRank.php",
    "GetLoadData.php",
    "GetLevelTopScore.php",
    "Register.php",
    "GetProfile.php",
    "Rename.php",
    "AddFriend.php",
    "RemoveFriend.php",
    "GetFriends.php",
    "avatars",
    "healthz",
    "metrics",
    "other",
};

// Indexed by PostRefusal; the empty first entry is None, which is never rendered.
constexpr std::array<std::string_view, static_cast<size_t>(PostRefusal::Count)> kRefusalNames = {
    "",
    "invalid_field",
    "bad_score",
    "rate_limited",
    "not_a_form",
    "bad_token",
    "replay_mismatch",
    "command_refused",
    "bad_record",
    "truncated_record",
    "too_many_commands",
    "not_ended",
    "replay_timeout",
    "level_mismatch",
    "unproved",
    "prover_busy",
};

constexpr std::array<std::string_view, static_cast<size_t>(AccountRefusal::Count)> kAccountRefusalNames = {
    "", "address_limit", "account_limit", "code_guesses", "register_limit", "busy",
};

// Drops trailing zeros, so the bucket bounds come out as "0.0025" and "10".
std::string seconds(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

// The two lines that must precede a metric's samples, once per name. The help text goes out
// unescaped, so it must hold no line break or backslash.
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

double unixNow() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// The process's own figures, under the names every Prometheus client library gives them.
struct ProcessFigures {
  double cpuSeconds = 0;
  double residentBytes = 0;
  double openFds = 0;
  double maxFds = 0;
  double startUnixSeconds = 0;
};

// A figure that cannot be read stays 0, except the start time, which falls back to the caller's
// value.
ProcessFigures processFigures(double fallbackStart) {
  ProcessFigures p;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    p.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  long pageBytes = sysconf(_SC_PAGESIZE);
  // The second number is the resident set in pages: 2500 pages of 4096 bytes give 10240000.
  if (std::ifstream statm("/proc/self/statm"); statm) {
    long pages = 0, resident = 0;
    if (statm >> pages >> resident) p.residentBytes = static_cast<double>(resident) * static_cast<double>(pageBytes);
  }
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable /proc from throwing; the loop just ends
  // with what it has counted.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++p.openFds;
  if (rlimit limit{}; getrlimit(RLIMIT_NOFILE, &limit) == 0) p.maxFds = static_cast<double>(limit.rlim_cur);
  // Field 22 of /proc/self/stat is the start in clock ticks after boot; /proc/stat's btime is the boot.
  p.startUnixSeconds = fallbackStart;
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::ifstream boot("/proc/stat");
  std::string bootLine;
  double bootTime = 0;
  while (std::getline(boot, bootLine))
    if (bootLine.rfind("btime ", 0) == 0) bootTime = std::atof(bootLine.c_str() + 6);
  if (std::getline(stat, line) && bootTime > 0) {
    // The command's name is in parentheses and may hold blanks: count fields after its ')'.
    size_t close = line.rfind(')');
    if (close != std::string::npos) {
      // Skipping the parenthesis and the blank after it makes the first word read field 3, hence n
      // starts at 3. With a boot time of 1700000000, 100 ticks a second and a field 22 of 12345,
      // the start is 1700000123.45.
      std::istringstream rest(line.substr(close + 2));
      std::string field;
      for (int n = 3; n <= 22 && rest >> field; ++n) {
        if (n == 22)
          p.startUnixSeconds = bootTime + std::atof(field.c_str()) / static_cast<double>(sysconf(_SC_CLK_TCK));
      }
    }
  }
  return p;
}

// Fifteen significant digits keep a start time such as 1700000123.45 whole, where plain %g would
// print 1.7e+09.
std::string number(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

}  // namespace

Metrics::Metrics() : startedUnixSeconds_(unixNow()) {}

// The two fixed paths are matched before the base is looked at. The names hold no leading slash,
// so base has to end with one: with "/api/", the path "/api/PostData.php" leaves "PostData.php"
// and gives PostData.
Metrics::Endpoint Metrics::endpointFor(std::string_view path, std::string_view base) {
  if (path == "/healthz") return Endpoint::Healthz;
  if (path == "/metrics") return Endpoint::Metrics;
  if (path.size() > base.size() && path.substr(0, base.size()) == base) {
    std::string_view name = path.substr(base.size());
    // Stops before Avatar, so the labels from there on are not taken for endpoint names: "healthz"
    // under the base counts as Other.
    for (size_t i = 0; i < static_cast<size_t>(Endpoint::Avatar); ++i)
      if (kEndpointNames[i] == name) return static_cast<Endpoint>(i);
    if (name.rfind("avatars/", 0) == 0) return Endpoint::Avatar;
  }
  return Endpoint::Other;
}

void Metrics::request(Endpoint endpoint, unsigned status, std::chrono::microseconds took) {
  size_t e = static_cast<size_t>(endpoint);
  // Starts at the last slot, the one for "other", and moves only on a match: 404 goes to index 4,
  // while 302 stays at 14.
  size_t s = kStatuses.size() - 1;
  for (size_t i = 0; i + 1 < kStatuses.size(); ++i)
    if (kStatuses[i] == status) s = i;
  requests_[e][s].fetch_add(1, std::memory_order_relaxed);

  Histogram& h = latency_[e];
  double secs = static_cast<double>(took.count()) / 1e6;
  // Finds the first bound not below the time, as Prometheus bounds are inclusive: 3 ms and exactly
  // 5 ms both land at index 3 (0.005). Anything over 10 s runs off the end to index 14, the extra
  // +Inf slot.
  size_t b = 0;
  while (b < kBuckets.size() && secs > kBuckets[b]) ++b;
  h.buckets[b].fetch_add(1, std::memory_order_relaxed);
  // A negative duration adds 0; cast to unsigned as it is, it would add a huge number.
  h.sumMicros.fetch_add(static_cast<uint64_t>(took.count() > 0 ? took.count() : 0), std::memory_order_relaxed);
  h.count.fetch_add(1, std::memory_order_relaxed);
}

void Metrics::postRefused(PostRefusal reason) {
  // None is what a reply that refused nothing carries, and Count would index past the array.
  if (reason == PostRefusal::None || reason == PostRefusal::Count) return;
  refused_[static_cast<size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::accountRefused(AccountRefusal reason) {
  if (reason == AccountRefusal::None || reason == AccountRefusal::Count) return;
  accountRefused_[static_cast<size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::storeError() { storeErrors_.fetch_add(1, std::memory_order_relaxed); }

std::string Metrics::render(const Gauges& gauges) const {
  std::string out;
  header(out, "tumblecrate_http_requests_total", "counter", "Requests answered, by endpoint and status.");
  for (size_t e = 0; e < kEndpoints; ++e) {
    for (size_t s = 0; s < kStatuses.size(); ++s) {
      uint64_t n = requests_[e][s].load(std::memory_order_relaxed);
      // Unused pairs are left out, which keeps 17 endpoints times 15 statuses from filling the
      // output with zeros.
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
    // Loaded before the buckets, so requests that finish meanwhile can make the buckets add up to
    // more than this, or to less while one is half counted.
    uint64_t count = h.count.load(std::memory_order_relaxed);
    if (count == 0) continue;
    std::string label = "endpoint=\"" + std::string(kEndpointNames[e]) + "\"";
    uint64_t cumulative = 0;
    for (size_t b = 0; b <= kBuckets.size(); ++b) {
      // Stored buckets each hold only their own requests, but the format wants every bound to
      // include those below it: 2, 0, 1 goes out as 2, 2, 3.
      cumulative += h.buckets[b].load(std::memory_order_relaxed);
      std::string le = b < kBuckets.size() ? seconds(kBuckets[b]) : "+Inf";
      // Counted one by one while requests run: +Inf must still equal _count.
      if (b == kBuckets.size()) cumulative = std::max(cumulative, count);
      out += "tumblecrate_http_request_duration_seconds_bucket{" + label + ",le=\"" + le + "\"} " +
             std::to_string(cumulative) + "\n";
    }
    out += "tumblecrate_http_request_duration_seconds_sum{" + label + "} " +
           seconds(static_cast<double>(h.sumMicros.load(std::memory_order_relaxed)) / 1e6) + "\n";
    // Prints the +Inf value rather than the count loaded above, so the two agree even if requests
    // came in between.
    out += "tumblecrate_http_request_duration_seconds_count{" + label + "} " + std::to_string(cumulative) + "\n";
  }

  header(out, "tumblecrate_posts_refused_total", "counter", "Score posts refused before storing, by reason.");
  // Starts at 1 to skip None. Zeros are printed here, so each reason exists as a series before its
  // first refusal.
  for (size_t r = 1; r < refused_.size(); ++r) {
    out += "tumblecrate_posts_refused_total{reason=\"" + std::string(kRefusalNames[r]) + "\"} " +
           std::to_string(refused_[r].load(std::memory_order_relaxed)) + "\n";
  }

  header(out, "tumblecrate_account_requests_refused_total", "counter",
         "Account requests refused before the store was asked, by reason.");
  for (size_t r = 1; r < accountRefused_.size(); ++r) {
    out += "tumblecrate_account_requests_refused_total{reason=\"" + std::string(kAccountRefusalNames[r]) + "\"} " +
           std::to_string(accountRefused_[r].load(std::memory_order_relaxed)) + "\n";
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
  // The value is a constant 1; the information is in the label.
  out += "tumblecrate_build_info{version=\"" TC_VERSION "\"} 1\n";

  // The time this object was built serves as the start time when /proc cannot give one.
  ProcessFigures p = processFigures(startedUnixSeconds_);
  header(out, "process_cpu_seconds_total", "counter", "User and system CPU time spent, in seconds.");
  out += "process_cpu_seconds_total " + number(p.cpuSeconds) + "\n";
  header(out, "process_resident_memory_bytes", "gauge", "Resident memory, in bytes.");
  out += "process_resident_memory_bytes " + number(p.residentBytes) + "\n";
  header(out, "process_open_fds", "gauge", "Open file descriptors.");
  out += "process_open_fds " + number(p.openFds) + "\n";
  header(out, "process_max_fds", "gauge", "The most file descriptors the process may open.");
  out += "process_max_fds " + number(p.maxFds) + "\n";
  header(out, "process_start_time_seconds", "gauge", "When the process started, in seconds since 1970 (UTC).");
  out += "process_start_time_seconds " + number(p.startUnixSeconds) + "\n";
  return out;
}

}  // namespace tc::server
