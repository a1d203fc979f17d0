/*
 * Forks the workers, lets each write its share of results to its own temporary file, waits for
 * them all, then puts each line back in the slot of its job number.
 */
#include "workers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace balance {

std::vector<nlohmann::json> inWorkers(size_t count, int workers, const std::function<nlohmann::json(size_t)>& job) {
  std::vector<nlohmann::json> results(count);
  // No more workers than jobs, and at least one: a count of 0 takes the in-process path and
  // returns an empty list.
  workers = std::max(1, std::min<int>(workers, static_cast<int>(count)));
  if (workers == 1) {
    for (size_t k = 0; k < count; ++k) results[k] = job(k);
    return results;
  }
  // Workers take jobs round-robin and write one JSON line per job to a file of their own.
  char dirTemplate[] = "/tmp/tc-balance-XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  if (!dir) return results;
  std::vector<pid_t> pids;
  for (int w = 0; w < workers; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      std::ofstream out(std::string(dir) + "/" + std::to_string(w) + ".jsonl");
      // With 3 workers, worker 1 takes jobs 1, 4, 7; each line is flushed, so finished jobs
      // outlast a later crash.
      for (size_t k = static_cast<size_t>(w); k < count; k += static_cast<size_t>(workers))
        out << nlohmann::json{{"job", k}, {"result", job(k)}}.dump() << '\n' << std::flush;
      out.close();
      // Leaves without running the exit handlers and stdio buffers copied from the parent.
      _exit(0);
    }
    if (pid > 0) pids.push_back(pid);
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  for (int w = 0; w < workers; ++w) {
    const std::string file = std::string(dir) + "/" + std::to_string(w) + ".jsonl";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
      if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded() && j.contains("job")) {
        const size_t k = j["job"].get<size_t>();
        if (k < count) results[k] = j["result"];
      }
    std::filesystem::remove(file);
  }
  std::filesystem::remove(dir);
  return results;
}

}  // namespace balance
