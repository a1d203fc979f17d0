#pragma once
// The web build of the game, served at /play/ beside the leaderboard (one origin for both):
// every file of the folder read once, with its content type, its tag, and a gzip copy where
// that is smaller. Names that carry a content hash are kept by browsers for good; the rest are
// checked again on each visit.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tc::server {

struct WebFile {
  std::string contentType;
  std::string body;
  std::string gzip;  // empty: sent as it is
  std::string etag;
  bool immutable = false;
};

class WebFiles {
 public:
  static constexpr std::string_view kPrefix = "/play/";

  // Every regular file under `dir`; null with a reason when it holds no index.html.
  static std::shared_ptr<const WebFiles> load(const std::string& dir, std::string* error = nullptr);
  // The folder's files, read on first use and kept for the process (the folder is the build's).
  static std::shared_ptr<const WebFiles> shared(const std::string& dir, std::string* error = nullptr);

  // The file for a path below /play/ ("" is index.html), or null.
  const WebFile* find(std::string_view relative) const;
  size_t size() const { return files_.size(); }

  // The answer to a request for `path` (which starts with /play), or nothing when the path is
  // not the page's.
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;
  std::optional<Response> answer(const Request& req, std::string_view path) const;

 private:
  std::map<std::string, WebFile, std::less<>> files_;
};

// Whether the path is the page's (/play or below).
bool isWebPath(std::string_view path);

}  // namespace tc::server
