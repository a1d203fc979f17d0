#pragma once
// Fills a test server with players of our account kit: each registers, then posts a total and
// (when given) a level-1 score under its own token.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "test_http.h"

// Returns the player's friend code, or "" when the server refused.
inline std::string seedPlayer(uint16_t port, const std::string& name, int avatar, int total, int level1,
                              std::string* idOut = nullptr) {
  namespace test = tc::server::test;
  auto reg = test::post(port, "/Register.php", test::formBody({{"name", name}, {"avatar", std::to_string(avatar)}}));
  std::vector<std::string> parts;
  std::stringstream in(reg.body);
  for (std::string p; std::getline(in, p, ':');) parts.push_back(p);
  if (parts.size() != 4) return {};
  const std::string avatarUrl =
      "http://127.0.0.1:" + std::to_string(port) + "/avatars/" + std::to_string(avatar) + ".png";
  auto send = [&](const char* endpoint, test::Fields form) {
    for (auto& [k, v] : form)
      if (k == "avatar") v = avatarUrl;
    form.emplace_back("token", parts[2]);
    test::post(port, endpoint, test::formBody(form));
  };
  send("/PostData.php", test::totalForm(parts[1], name, total));
  if (level1 > 0) send("/PostLevelScore.php", test::levelForm(parts[1], name, 1, level1));
  if (idOut) *idOut = parts[1];
  return parts[3];
}
