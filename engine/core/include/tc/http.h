#pragma once
// HTTP form posts and downloads, polled once a frame on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tc {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  enum class State { Pending, Done, Failed };
  std::string method;  // "POST" or "GET"
  std::string url;
  FormFields form;
  std::string body;  // the encoded form, for a post
  long timeoutMs = 15000;

  State state = State::Pending;
  long status = 0;
  std::string response;  // reply body
  std::string error;     // why it failed

  bool isDone() const { return state != State::Pending; }
  bool succeeded() const { return state == State::Done && status >= 200 && status < 300; }
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual void start(std::shared_ptr<HttpRequest> req) = 0;
  virtual void poll() = 0;
};

// Percent-encodes one form key or value (unreserved characters kept, space as %20).
std::string formEscape(const std::string& s);
std::string encodeForm(const FormFields& fields);

class Http {
 public:
  explicit Http(std::unique_ptr<HttpTransport> t) : transport_(std::move(t)) {}
  std::shared_ptr<HttpRequest> postForm(const std::string& url, FormFields fields, long timeoutMs = 15000);
  std::shared_ptr<HttpRequest> get(const std::string& url, long timeoutMs = 15000);
  void poll() { transport_->poll(); }
  // Requests started and not yet done (a driver waits for them before calling a screen still).
  size_t inFlight();
  HttpTransport& transport() { return *transport_; }
  void setTransport(std::unique_ptr<HttpTransport> t) { transport_ = std::move(t); }

 private:
  std::unique_ptr<HttpTransport> transport_;
  std::vector<std::weak_ptr<HttpRequest>> started_;
};

// A transport for tests: requests wait until the test answers them.
class FakeTransport : public HttpTransport {
 public:
  void start(std::shared_ptr<HttpRequest> req) override {
    pending.push_back(req);
    all.push_back(req);
  }
  void poll() override {}
  void respond(size_t pendingIndex, long status, std::string body);
  void fail(size_t pendingIndex, std::string error);
  std::vector<std::shared_ptr<HttpRequest>> pending;
  std::vector<std::shared_ptr<HttpRequest>> all;
};

// A transport that never connects: every request fails at once (for offline runs).
class OfflineTransport : public HttpTransport {
 public:
  void start(std::shared_ptr<HttpRequest> req) override;
  void poll() override {}
};

// libcurl multi interface; no threads, advanced by poll().
std::unique_ptr<HttpTransport> makeCurlTransport();

}  // namespace tc
