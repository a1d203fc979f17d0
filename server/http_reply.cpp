/*
 * Builds HTTP replies with a fixed set of headers; makeSharedReply also serialises one into a
 * single string and records where its body starts.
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
  // Sets Content-Length from the body, so it has to come after the body is in place.
  res.prepare_payload();
  return res;
}

SharedReply makeSharedReply(unsigned status, std::string_view contentType, std::string body) {
  // Taken now because the next line moves body away.
  size_t bodySize = body.size();
  auto res = makeHttpResponse(status, contentType, std::move(body), 11);
  res.keep_alive(true);
  std::ostringstream out;
  out << res;
  SharedReply shared{out.str(), 0};
  // The body is the tail of the wire text: 150 bytes with a 20-byte body put it at 130.
  shared.bodyOffset = shared.wire.size() - bodySize;
  return shared;
}

}  // namespace tc::server
