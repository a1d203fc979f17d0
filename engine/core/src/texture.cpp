/*
 * Makes textures from a file, from encoded bytes or from raw RGBA pixels, and finds a PNG's size
 * from its first 24 bytes without decoding the picture. A path goes through readPngSize, which
 * asks a process-wide cache first and on a miss calls readPngHeader; encoded bytes skip the cache,
 * and both ways end in pngSizeFromHeader. The id counter and the live count are atomics shared by
 * all textures, while the cache has its own mutex.
 */
#include "tc/texture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tc {
namespace {
std::atomic<uint64_t> gNextTextureId{1};
std::atomic<size_t> gLiveTextures{0};

// The signature fills bytes 0 to 7, the chunk length 8 to 11 and "IHDR" 12 to 15; big-endian width
// and height follow at 16 and 20. A size of 2^31 or more turns negative as an int and is refused
// together with zero, though w and h have been written by then.
bool pngSizeFromHeader(const uint8_t* d, size_t n, int& w, int& h) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < 24 || std::memcmp(d, sig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  auto be32 = [&](size_t o) {
    return (uint32_t(d[o]) << 24) | (uint32_t(d[o + 1]) << 16) | (uint32_t(d[o + 2]) << 8) | d[o + 3];
  };
  w = static_cast<int>(be32(16));
  h = static_cast<int>(be32(20));
  return w > 0 && h > 0;
}
}  // namespace

Texture::Texture() : id_(gNextTextureId++) { ++gLiveTextures; }
Texture::~Texture() { --gLiveTextures; }
size_t Texture::liveCount() { return gLiveTextures; }

std::shared_ptr<Texture> Texture::fromFile(std::filesystem::path file) {
  std::shared_ptr<Texture> t(new Texture());
  t->file_ = std::move(file);
  readPngSize(t->file_, t->w_, t->h_);
  return t;
}

std::shared_ptr<Texture> Texture::fromFile(std::filesystem::path file, int w, int h) {
  std::shared_ptr<Texture> t(new Texture());
  t->file_ = std::move(file);
  t->w_ = w;
  t->h_ = h;
  return t;
}

std::shared_ptr<Texture> Texture::fromEncoded(std::vector<uint8_t> bytes) {
  std::shared_ptr<Texture> t(new Texture());
  // The size must be read before the move below, which takes the bytes out of the vector.
  readPngSize(bytes, t->w_, t->h_);
  t->encoded_ = std::move(bytes);
  return t;
}

std::shared_ptr<Texture> Texture::fromPixels(int w, int h, std::vector<uint8_t> rgba) {
  std::shared_ptr<Texture> t(new Texture());
  t->w_ = w;
  t->h_ = h;
  t->pixels_ = std::move(rgba);
  return t;
}

std::shared_ptr<Sprite> Sprite::whole(std::shared_ptr<Texture> tex, std::string name) {
  auto s = std::make_shared<Sprite>();
  // Needs a non-null tex, and must run before tex is moved into the sprite.
  s->rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  s->texture = std::move(tex);
  s->name = std::move(name);
  return s;
}

bool readPngSize(const std::filesystem::path& file, int& w, int& h) {
  // Every level opening asks for the size of hundreds of pictures, and each engine (each test)
  // asks again: sizes are kept for the process, checked against the file's identity and time.
  struct Known {
    dev_t dev;
    ino_t ino;
    off_t bytes;
    int64_t mtimeNs;
    int w, h;
  };
  static std::mutex mutex;
  static std::unordered_map<std::string, Known> known;
  struct stat st {};
  // The stamp is taken before the header is read: a file replaced in between is kept under its old
  // stamp, so the next call sees a mismatch and reads it again.
  if (::stat(file.c_str(), &st) != 0) return false;
  const int64_t mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  {
    std::lock_guard lock(mutex);
    if (auto it = known.find(file.native()); it != known.end()) {
      const Known& k = it->second;
      if (k.dev == st.st_dev && k.ino == st.st_ino && k.bytes == st.st_size && k.mtimeNs == mtimeNs) {
        w = k.w;
        h = k.h;
        return true;
      }
    }
  }
  // Read without the lock, so a slow disk does not hold up other threads; two may read the same
  // file and store the same entry. Failures are not kept and are tried again at the next call.
  if (!readPngHeader(file, w, h)) return false;
  std::lock_guard lock(mutex);
  known[file.native()] = {st.st_dev, st.st_ino, st.st_size, mtimeNs, w, h};
  return true;
}

bool readPngHeader(const std::filesystem::path& file, int& w, int& h) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t buf[24];
  size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    // A signal may interrupt the read before any byte arrives; only that error is retried. End of
    // file or another error leaves got below 24, which fails the check at the end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == sizeof buf && pngSizeFromHeader(buf, sizeof buf, w, h);
}

bool readPngSize(const std::vector<uint8_t>& bytes, int& w, int& h) {
  return pngSizeFromHeader(bytes.data(), bytes.size(), w, h);
}

}  // namespace tc
