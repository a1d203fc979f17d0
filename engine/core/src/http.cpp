/*
 * Builds GET and form POST requests and hands them to a transport, which later writes the status,
 * reply or error into the same shared request the caller holds. Two simple transports follow: one
 * is answered by hand, the other fails at once.
 */
#include "tc/http.h"

#include <algorithm>

namespace tc {

std::string formEscape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  // Unsigned, so bytes above 127 index the table correctly. '/' is 0x2F and becomes "%2F"; a space
  // becomes "%20", not '+'.
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string encodeForm(const FormFields& fields) {
  std::string body;
  for (auto& [k, v] : fields) {
    if (!body.empty()) body += '&';
    body += formEscape(k) + "=" + formEscape(v);
  }
  return body;
}

std::shared_ptr<HttpRequest> Http::postForm(const std::string& url, FormFields fields, long timeoutMs) {
  auto r = std::make_shared<HttpRequest>();
  r->method = "POST";
  r->url = url;
  r->body = encodeForm(fields);
  r->form = std::move(fields);
  r->timeoutMs = timeoutMs;
  started_.push_back(r);
  transport_->start(r);
  return r;
}

size_t Http::inFlight() {
  // Only weak references are held, so a request everyone else has dropped is not counted. Finished
  // entries are pruned here and nowhere else.
  std::erase_if(started_, [](const std::weak_ptr<HttpRequest>& w) {
    auto r = w.lock();
    return !r || r->isDone();
  });
  return started_.size();
}

std::shared_ptr<HttpRequest> Http::get(const std::string& url, long timeoutMs) {
  auto r = std::make_shared<HttpRequest>();
  r->method = "GET";
  r->url = url;
  r->timeoutMs = timeoutMs;
  started_.push_back(r);
  transport_->start(r);
  return r;
}

void FakeTransport::respond(size_t i, long status, std::string body) {
  auto r = pending.at(i);
  // Later requests move down one place: after answering 0, the former 1 is the new 0.
  pending.erase(pending.begin() + static_cast<long>(i));
  r->status = status;
  r->response = std::move(body);
  r->state = HttpRequest::State::Done;
}

void FakeTransport::fail(size_t i, std::string error) {
  auto r = pending.at(i);
  pending.erase(pending.begin() + static_cast<long>(i));
  r->error = std::move(error);
  r->state = HttpRequest::State::Failed;
}

void OfflineTransport::start(std::shared_ptr<HttpRequest> req) {
  req->error = "offline";
  req->state = HttpRequest::State::Failed;
}

}  // namespace tc
