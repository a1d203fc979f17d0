#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "server/score_token.h"

namespace tc::server::test {

struct HttpReply {
  unsigned status = 0;
  std::string body;
  std::string contentType;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every field as the game's client does, in the given order.
std::string formBody(const Fields& fields);

HttpReply post(uint16_t port, const std::string& path, const std::string& body,
               const std::string& contentType = "application/x-www-form-urlencoded");
HttpReply get(uint16_t port, const std::string& path);
// Sends raw bytes and returns whatever came back before the server closed
// (or until timeoutMs passed).
std::string rawExchange(uint16_t port, const std::string& bytes, int timeoutMs = 3000);

// The game's two posting forms, with its field order.
Fields totalForm(const std::string& id, const std::string& name, int64_t score, int64_t k = 638700000000000000);
Fields levelForm(const std::string& id, const std::string& name, int level, int64_t score,
                 int64_t k = 638700000000000000);

std::string makeTempDir();
void removeTree(const std::string& path);

}  // namespace tc::server::test
