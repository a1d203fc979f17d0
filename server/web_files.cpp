/*
 * Reads a folder of built web files into memory and answers GET and HEAD requests under /play/
 * from that copy. The walk over the folder fixes each file's type, tag, cache rule and gzip form
 * up front, and one loaded set per folder name is kept behind a mutex. Answering a request is then
 * a map lookup and a choice between redirect, 304, gzip and plain body; it takes no lock, since a
 * loaded set is handed out as const.
 */
#include "server/web_files.h"

#include <zlib.h>

#include <boost/beast/http/field.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "server/http_reply.h"

namespace tc::server {

namespace http = boost::beast::http;

namespace {

std::string_view typeOf(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".png", "image/png"},
      {".ttf", "font/ttf"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  };
  // The match is on the exact ending, case included: "a.PNG" falls through to the octet-stream
  // default.
  for (const auto& [ext, type] : kTypes)
    if (name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext) return type;
  return "application/octet-stream";
}

// "name.0123456789ab.ext": twelve hex digits between dots, as the web build names its files.
bool hashedName(std::string_view name) {
  const size_t first = name.find('.');
  // In "app.0123456789ab.js" the first dot is at 3, so the second must be at 16, with something
  // after it. The size test comes first and keeps name[first + 13] in range.
  if (first == std::string_view::npos || first + 13 >= name.size() || name[first + 13] != '.') return false;
  for (size_t i = first + 1; i < first + 13; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// PNG, fonts and the like are packed already; gzip only what shrinks by a tenth or more.
std::string gzipped(const std::string& in) {
  z_stream z{};
  // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of its
  // own.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // Room for the worst case, so the single deflate call with Z_FINISH can end the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // For 1000 bytes in, 900 out is kept and 901 is dropped. An empty file always ends here too,
  // since a gzip header alone is larger.
  if (rc != Z_STREAM_END || out.size() * 10 > in.size() * 9) return {};
  return out;
}

bool acceptsGzip(std::string_view header) {
  // A list of codings with optional weights; "gzip;q=0" refuses it.
  size_t at = 0;
  // A missing header arrives as an empty view, skips the loop and means no gzip.
  while (at < header.size()) {
    size_t end = header.find(',', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view item = header.substr(at, end - at);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const size_t semi = item.find(';');
    std::string_view coding = item.substr(0, semi);
    while (!coding.empty() && coding.back() == ' ') coding.remove_suffix(1);
    if (coding == "gzip" || coding == "x-gzip" || coding == "*") {
      const std::string_view params = semi == std::string_view::npos ? "" : item.substr(semi + 1);
      const bool refused =
          params.find("q=0") != std::string_view::npos && params.find("q=0.") == std::string_view::npos;
      return !refused;
    }
    // After the last item this is past the size, which ends the loop.
    at = end + 1;
  }
  return false;
}

}  // namespace

bool isWebPath(std::string_view path) {
  // The prefix ends in a slash, so "/player" is not taken for the page's.
  return path == "/play" || path.substr(0, WebFiles::kPrefix.size()) == WebFiles::kPrefix;
}

std::shared_ptr<const WebFiles> WebFiles::load(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(dir) / "index.html", ec)) {
    if (error) *error = "the folder " + dir + " holds no index.html (make web builds one in build/web)";
    return nullptr;
  }
  auto files = std::make_shared<WebFiles>();
  // An error of the walk itself ends the loop and fails the load below; one left by a single entry
  // is overwritten by the next increment.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Forward slashes on every platform, so the key has the form of the URL path after /play/.
    const std::string rel = fs::relative(it->path(), dir, ec).generic_string();
    if (ec || rel.empty() || rel.front() == '.') continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can not be opened has failed without reaching its end: it is left out, and the
    // load goes on.
    if (!in.good() && !in.eof()) continue;
    WebFile f;
    f.contentType = std::string(typeOf(rel));
    f.immutable = hashedName(it->path().filename().string());
    std::ostringstream tag;
    // The quotes are part of the tag. The hex setting also holds for the size, so a 255-byte body
    // ends in "-ff".
    tag << '"' << std::hex << crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))
        << '-' << body.size() << '"';
    f.etag = tag.str();
    f.gzip = gzipped(body);
    // Moved last, because the tag and the gzip copy are made from body.
    f.body = std::move(body);
    files->files_.emplace(rel, std::move(f));
  }
  if (ec) {
    if (error) *error = "the folder " + dir + " can not be read: " + ec.message();
    return nullptr;
  }
  return files;
}

std::shared_ptr<const WebFiles> WebFiles::shared(const std::string& dir, std::string* error) {
  static std::mutex mu;
  static std::map<std::string, std::shared_ptr<const WebFiles>> loaded;
  // Held during the load as well, so callers that come together wait for one read of the folder. A
  // failed load leaves the slot null, and the next call tries again.
  std::lock_guard lock(mu);
  auto& slot = loaded[dir];
  if (!slot) slot = load(dir, error);
  return slot;
}

const WebFile* WebFiles::find(std::string_view relative) const {
  if (relative.empty()) relative = "index.html";
  // The map's transparent comparison takes the string_view without building a string. The pointer
  // returned is good for as long as this WebFiles lives.
  auto it = files_.find(relative);
  return it == files_.end() ? nullptr : &it->second;
}

std::optional<WebFiles::Response> WebFiles::answer(const Request& req, std::string_view path) const {
  if (!isWebPath(path)) return std::nullopt;
  constexpr auto kText = "text/plain; charset=utf-8";
  const bool head = req.method() == http::verb::head;
  if (req.method() != http::verb::get && !head) {
    auto res = makeHttpResponse(405, kText, "Error: use GET", req.version());
    res.set(http::field::allow, "GET, HEAD");
    return res;
  }
  // Relative links in the page resolve below /play/ only when the address ends in the slash.
  if (path == "/play") {
    auto res = makeHttpResponse(301, kText, "", req.version());
    res.set(http::field::location, "/play/");
    return res;
  }
  // Only names the folder holds are answered: a path can not reach outside it.
  const WebFile* f = find(path.substr(kPrefix.size()));
  if (!f) return makeHttpResponse(404, kText, "Error: no such file", req.version());

  const auto match = req[http::field::if_none_match];
  // Without the header this compares an empty view, which never equals a tag, as each holds at
  // least its quotes.
  const bool unchanged = std::string_view(match.data(), match.size()) == f->etag;
  const auto accept = req[http::field::accept_encoding];
  const bool gzip = !f->gzip.empty() && acceptsGzip(std::string_view(accept.data(), accept.size()));
  auto res = makeHttpResponse(unchanged ? 304 : 200, f->contentType,
                              unchanged ? ""
                              : gzip    ? f->gzip
                                        : f->body,
                              req.version());
  res.set(http::field::etag, f->etag);
  res.set(http::field::cache_control, f->immutable ? "public, max-age=31536000, immutable" : "no-cache");
  // Sent with the plain body too, so a cache between does not give the gzip form to a client that
  // did not ask for it.
  if (!f->gzip.empty()) res.set(http::field::vary, "Accept-Encoding");
  if (gzip && !unchanged) res.set(http::field::content_encoding, "gzip");
  // Cross-origin isolation: the game's threads need shared memory, which browsers give only so.
  res.set("Cross-Origin-Opener-Policy", "same-origin");
  res.set("Cross-Origin-Embedder-Policy", "require-corp");
  res.set("Cross-Origin-Resource-Policy", "same-origin");
  res.set("X-Content-Type-Options", "nosniff");
  if (unchanged) res.body().clear();
  // Takes the length from the body as it is now, so it must run before HEAD empties it.
  res.prepare_payload();
  if (head) res.body().clear();  // the length stays the one a GET would get
  return res;
}

}  // namespace tc::server
