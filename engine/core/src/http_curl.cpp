// The desktop transport: libcurl's multi interface, advanced by poll() on the main thread.
#include <curl/curl.h>

#include <map>

#include "tc/http.h"
#include "tc/log.h"

namespace tc {

namespace {

class CurlTransport : public HttpTransport {
 public:
  CurlTransport() {
    static const bool inited = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)inited;
    multi_ = curl_multi_init();
  }
  ~CurlTransport() override {
    for (auto& [easy, t] : active_) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi_);
  }

  void start(std::shared_ptr<HttpRequest> req) override {
    CURL* easy = curl_easy_init();
    if (!easy) {
      req->error = "can not start a transfer";
      req->state = HttpRequest::State::Failed;
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->req = req;
    curl_easy_setopt(easy, CURLOPT_URL, req->url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, req->timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(req->timeoutMs, 10000L));
    // A form post carries the player's token: it goes to the address asked and nowhere else, and a
    // redirect is a failed reply. A download (a picture) may follow a few.
    const bool post = req->method == "POST";
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransport::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    if (post) {
      // The body lives in the request, which the transfer keeps alive until it ends.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req->body.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(req->body.size()));
    }
    curl_multi_add_handle(multi_, easy);
    active_[easy] = std::move(t);
  }

  void poll() override {
    if (active_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      CURL* easy = m->easy_handle;
      auto it = active_.find(easy);
      if (it == active_.end()) continue;
      auto& req = *it->second->req;
      if (m->data.result == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &req.status);
        req.response = std::move(it->second->body);
        req.state = HttpRequest::State::Done;
      } else {
        req.error = curl_easy_strerror(m->data.result);
        req.state = HttpRequest::State::Failed;
      }
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      active_.erase(it);
    }
  }

 private:
  struct Transfer {
    std::shared_ptr<HttpRequest> req;
    std::string body;
  };
  static size_t onData(char* ptr, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    constexpr size_t kMaxReply = 16 * 1024 * 1024;
    if (t->body.size() + size * n > kMaxReply) return 0;  // ends the transfer with an error
    t->body.append(ptr, size * n);
    return size * n;
  }
  CURLM* multi_;
  std::map<CURL*, std::unique_ptr<Transfer>> active_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace tc
