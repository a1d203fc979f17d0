/*
 * Builds complete HTTP replies, either as a Beast response or as finished wire bytes with the
 * offset where the body starts. makeSharedReply serializes what makeHttpResponse builds, while
 * makeOkReply appends the same header by hand, so a field changed in one must be changed in the
 * other.
 */
#include "server/http_reply.h"

#include <boost/beast/http/write.hpp>
#include <sstream>

namespace tc::server {

namespace http = boost::beast::http;

http::response<http::string_body> makeHttpResponse(unsigned status, std::string_view contentType, std::string body,
                                                   unsigned version) {
  http::response<http::string_body> res{static_cast<http::status>(status), version};
  res.set(http::field::server, "tumblecrate-server");
  res.set(http::field::content_type, boost::beast::string_view(contentType.data(), contentType.size()));
  res.set(http::field::cache_control, "no-store");
  res.body() = std::move(body);
  // Must follow the body, whose size it turns into Content-Length.
  res.prepare_payload();
  return res;
}

SharedReply makeSharedReply(unsigned status, std::string_view contentType, std::string body) {
  // Taken now because body is moved from on the next line.
  size_t bodySize = body.size();
  auto res = makeHttpResponse(status, contentType, std::move(body), 11);
  // Keep-alive is the default in HTTP/1.1, so no Connection field is added and makeOkReply writes
  // none.
  res.keep_alive(true);
  std::ostringstream out;
  out << res;
  SharedReply shared{out.str(), 0};
  shared.bodyOffset = shared.wire.size() - bodySize;
  return shared;
}

}  // namespace tc::server

namespace tc::server {

SharedReply makeOkReply(std::string_view contentType, std::string_view body) {
  // Field for field what makeHttpResponse gives a Beast response, in its order.
  constexpr std::string_view kStart = "HTTP/1.1 200 OK\r\nServer: tumblecrate-server\r\nContent-Type: ";
  constexpr std::string_view kMiddle = "\r\nCache-Control: no-store\r\nContent-Length: ";
  std::string length = std::to_string(body.size());
  SharedReply r;
  r.wire.reserve(kStart.size() + contentType.size() + kMiddle.size() + length.size() + 4 + body.size());
  r.wire.append(kStart).append(contentType).append(kMiddle).append(length).append("\r\n\r\n");
  r.bodyOffset = r.wire.size();
  r.wire.append(body);
  return r;
}

}  // namespace tc::server
