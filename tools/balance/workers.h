#pragma once
// Jobs spread over worker processes: the board's managers are one per process, so each worker
// plays on an engine of its own. Results come back in job order whatever the number of workers.
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

namespace balance {

// Runs job(0) .. job(count - 1) on `workers` processes (here, when 1); a job whose worker died
// is missing from the answer (its entry is null).
std::vector<nlohmann::json> inWorkers(size_t count, int workers, const std::function<nlohmann::json(size_t)>& job);

}  // namespace balance
