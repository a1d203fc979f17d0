#pragma once
// Our own face of the social network: what the game asks of it, whatever kit serves it.
// The desktop build and the tests plug in their own; none at all means "not logged in".
#include <functional>
#include <memory>
#include <string>

#include "tc/texture.h"

enum class GraphMethod { Get, Post, Delete };

struct GraphResult {
  std::string error;                     // empty when the request worked
  std::string rawResult;                 // the reply text (JSON for data requests)
  std::shared_ptr<tc::Texture> texture;  // picture requests only
};

class ISocialKit {
 public:
  virtual ~ISocialKit() = default;
  virtual bool isLoggedIn() const = 0;
  // A Graph request such as "/me?fields=friends.limit(500)". The result arrives on the main
  // thread, in this call or in a later frame.
  virtual void graphRequest(const std::string& query, GraphMethod method,
                            std::function<void(const GraphResult&)> onResult) = 0;
};
