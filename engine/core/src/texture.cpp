#include "tc/texture.h"

#include <atomic>
#include <cstring>
#include <fstream>

namespace tc {
namespace {
std::atomic<uint64_t> gNextTextureId{1};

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

Texture::Texture() : id_(gNextTextureId++) {}

std::shared_ptr<Texture> Texture::fromFile(const std::filesystem::path& file) {
  std::shared_ptr<Texture> t(new Texture());
  t->file_ = file;
  readPngSize(file, t->w_, t->h_);
  return t;
}

std::shared_ptr<Texture> Texture::fromEncoded(std::vector<uint8_t> bytes) {
  std::shared_ptr<Texture> t(new Texture());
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
  s->rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  s->texture = std::move(tex);
  s->name = std::move(name);
  return s;
}

bool readPngSize(const std::filesystem::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  uint8_t buf[24];
  if (!in.read(reinterpret_cast<char*>(buf), sizeof buf)) return false;
  return pngSizeFromHeader(buf, sizeof buf, w, h);
}

bool readPngSize(const std::vector<uint8_t>& bytes, int& w, int& h) {
  return pngSizeFromHeader(bytes.data(), bytes.size(), w, h);
}

}  // namespace tc
