#include "test_http.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tc::server::test {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

std::string formBody(const Fields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += '&';
    for (int part = 0; part < 2; ++part) {
      // The unsigned type keeps bytes above 127 valid for isalnum and for the hex lookup. An "@"
      // is 0x40 and becomes %40; a space becomes %20, not a plus sign.
      for (unsigned char c : part == 0 ? k : v) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
          out += static_cast<char>(c);
        } else {
          out += '%';
          out += hex[c >> 4];
          out += hex[c & 15];
        }
      }
      if (part == 0) out += '=';
    }
  }
  return out;
}

namespace {

HttpReply exchange(uint16_t port, http::request<http::string_body> req) {
  net::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  req.set(http::field::host, "127.0.0.1");
  // Sets Content-Length from the body, so the body must be in place before this call.
  req.prepare_payload();
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Raises the parser's default limit so that a long list does not fail on the client side.
  parser.body_limit(64 * 1024 * 1024);
  http::read(socket, buffer, parser);
  auto res = parser.release();
  // The error code is taken and ignored because the server may already have closed the connection.
  beast::error_code ec;
  socket.shutdown(tcp::socket::shutdown_both, ec);
  return HttpReply{res.result_int(), res.body(), std::string(res[http::field::content_type])};
}

}  // namespace

HttpReply post(uint16_t port, const std::string& path, const std::string& body, const std::string& contentType) {
  http::request<http::string_body> req{http::verb::post, path, 11};
  if (!contentType.empty()) req.set(http::field::content_type, contentType);
  req.body() = body;
  return exchange(port, std::move(req));
}

HttpReply get(uint16_t port, const std::string& path) {
  return exchange(port, http::request<http::string_body>{http::verb::get, path, 11});
}

std::string rawExchange(uint16_t port, const std::string& bytes, int timeoutMs) {
  net::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  int fd = socket.native_handle();
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close early on an oversized request
    sent += static_cast<size_t>(n);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The timeout applies to each wait, not to the whole exchange, and running out of it returns
    // what has arrived so far.
    if (::poll(&p, 1, timeoutMs) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// The score is encoded with the same k that is sent beside it. Tests change fields by index, so
// the order matters.
Fields totalForm(const std::string& id, const std::string& name, int64_t score, int64_t k) {
  return {{"table", "user"},
          {"avatar", "https://pics.example/" + id + ".png"},
          {"facebookID", id},
          {"score", encodeScoreToken(score, k)},
          {"k", std::to_string(k)},
          {"name", name},
          {"email", name + "@mail.example"},
          {"idDevice", "device-" + id}};
}

Fields levelForm(const std::string& id, const std::string& name, int level, int64_t score, int64_t k) {
  return {{"table", "hightscorelevel"},
          {"facebookID", id},
          {"avatar", "https://pics.example/" + id + ".png"},
          {"name", name},
          {"score", encodeScoreToken(score, k)},
          {"k", std::to_string(k)},
          {"level", std::to_string(level)}};
}

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tc-server-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void removeTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace tc::server::test
