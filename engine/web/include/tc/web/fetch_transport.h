#pragma once
// HTTP through the browser's fetch API (same origin: the page and the leaderboard share a server).
#include <memory>

#include "tc/http.h"

namespace tc {

std::unique_ptr<HttpTransport> makeFetchTransport();

}  // namespace tc
