// HTTP through the page's fetch: the reply lands in a callback on the main thread, and poll()
// has nothing to do but let the engine see it.
#include "tc/web/fetch_transport.h"

#include <emscripten.h>

#include <map>
#include <memory>

namespace tc {
namespace {

// Requests the page has not answered yet, by id. The script holds only the number, and the shared
// pointer here keeps the request alive until tcw_fetch_done takes it out.
std::map<int, std::shared_ptr<HttpRequest>> gInFlight;
int gNextId = 1;

// clang-format off
EM_JS(void, tcw_fetch, (int id, const char* method, const char* url, const char* body, int timeoutMs), {
  const m = UTF8ToString(method);
  const init = {method: m, credentials: 'same-origin', cache: 'no-store'};
  if (m === 'POST') {
    init.body = UTF8ToString(body);
    init.headers = {'Content-Type': 'application/x-www-form-urlencoded'};
  }
  const abort = new AbortController();
  init.signal = abort.signal;
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  const done = (status, bytes, error) => {
    clearTimeout(timer);
    const p = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    const e = stringToNewUTF8(error);
    _tcw_fetch_done(id, status, p, bytes.length, e);
    _free(p);
    _free(e);
  };
  fetch(UTF8ToString(url), init)
    .then(r => r.arrayBuffer().then(b => done(r.status, new Uint8Array(b), String())))
    .catch(err => done(0, new Uint8Array(0), abort.signal.aborted ? 'timed out' : String(err && err.message || err)));
});
// clang-format on

class FetchTransport final : public HttpTransport {
 public:
  // The request is registered before the fetch begins, so the callback can find it. The C strings
  // need only live for the call, because the script turns them into its own strings before
  // tcw_fetch returns.
  void start(std::shared_ptr<HttpRequest> req) override {
    const int id = gNextId++;
    gInFlight[id] = req;
    tcw_fetch(id, req->method.c_str(), req->url.c_str(), req->body.c_str(), static_cast<int>(req->timeoutMs));
  }
  void poll() override {}
};

}  // namespace

std::unique_ptr<HttpTransport> makeFetchTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace tc

// Takes the entry out of the map first, so a second answer for the same id finds nothing and is
// dropped. The page frees data and error as soon as this returns, so what is kept must be copied
// here.
extern "C" EMSCRIPTEN_KEEPALIVE void tcw_fetch_done(int id, int status, const char* data, int len, const char* error) {
  auto it = tc::gInFlight.find(id);
  if (it == tc::gInFlight.end()) return;
  auto req = it->second;
  tc::gInFlight.erase(it);
  // Status 0 means no usable reply came, such as a timeout. An HTTP error like 404 still ends as
  // Done, with its status and body.
  if (status == 0) {
    req->error = error && *error ? error : "the request failed";
    req->state = tc::HttpRequest::State::Failed;
    return;
  }
  req->status = status;
  req->response.assign(data, static_cast<size_t>(len));
  req->state = tc::HttpRequest::State::Done;
}
