/*
 * Writes and reads the player data envelope laid out in the header. wrapString appends the records
 * to one buffer in their fixed order; unwrapString walks the same order with a cursor and gives up
 * at the first byte or field that does not fit, so a caller gets either the complete text or
 * nothing. The two must change together, since both rely on the same order of fields.
 */
#include "string_envelope.h"

#include <cstdint>

namespace progression {
namespace {

constexpr uint8_t kHeaderRecord = 0x00;
constexpr uint8_t kStringRecord = 0x06;
constexpr uint8_t kMessageEnd = 0x0B;

// The unsigned copy makes the shifts plain bit moves: -1 goes out as FF FF FF FF.
void putInt32(std::string& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool byte(uint8_t& v) {
    if (at_ >= b_.size()) return false;
    v = static_cast<uint8_t>(b_[at_++]);
    return true;
  }
  bool int32(int32_t& v) {
    // at_ never passes b_.size(), so this subtraction cannot wrap below zero.
    if (b_.size() - at_ < 4) return false;
    uint32_t u = 0;
    // The inner cast to uint8_t stops a signed char such as 0xFF from spreading ones over the
    // higher bytes.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
    at_ += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  // At most five bytes, and the value must fit a non-negative int32.
  bool length(size_t& v) {
    // The low seven bits come first: AC 02 is 0x2C + (2 << 7) = 300. Five groups reach bit 34,
    // hence 64 bits.
    uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
      uint8_t c;
      if (!byte(c)) return false;
      value |= static_cast<uint64_t>(c & 0x7F) << (7 * i);
      if (!(c & 0x80)) {
        if (value > 0x7FFFFFFF) return false;
        v = static_cast<size_t>(value);
        return true;
      }
    }
    return false;
  }
  bool bytes(size_t n, std::string& out) {
    if (b_.size() - at_ < n) return false;
    out.assign(b_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool atEnd() const { return at_ == b_.size(); }

 private:
  std::string_view b_;
  size_t at_ = 0;
};

std::optional<std::string> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::string wrapString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 32);
  out += static_cast<char>(kHeaderRecord);
  putInt32(out, 1);   // root id
  putInt32(out, -1);  // header id
  putInt32(out, 1);   // major version
  putInt32(out, 0);   // minor version
  out += static_cast<char>(kStringRecord);
  putInt32(out, 1);  // object id
  auto n = static_cast<uint32_t>(text.size());
  // The body runs before the test, so an empty text still gets its one length byte, 0.
  do {
    uint8_t c = n & 0x7F;
    n >>= 7;
    if (n) c |= 0x80;
    out += static_cast<char>(c);
  } while (n);
  out += text;
  out += static_cast<char>(kMessageEnd);
  return out;
}

std::optional<std::string> unwrapString(std::string_view bytes, std::string* error) {
  Reader r(bytes);
  uint8_t type;
  int32_t rootId, headerId, major, minor, objectId;
  if (!r.byte(type) || type != kHeaderRecord) return fail(error, "no header record");
  if (!r.int32(rootId) || !r.int32(headerId) || !r.int32(major) || !r.int32(minor))
    return fail(error, "header record cut short");
  if (major != 1 || minor != 0) return fail(error, "unknown format version");
  if (!r.byte(type) || type != kStringRecord) return fail(error, "no string record");
  if (!r.int32(objectId)) return fail(error, "string record cut short");
  // The ids only have to agree with each other; headerId is read to move the cursor and is not
  // compared.
  if (objectId != rootId) return fail(error, "the string is not the root object");
  size_t n;
  std::string text;
  if (!r.length(n)) return fail(error, "bad string length");
  if (!r.bytes(n, text)) return fail(error, "string cut short");
  if (!r.byte(type) || type != kMessageEnd) return fail(error, "no message end");
  if (!r.atEnd()) return fail(error, "bytes after the message end");
  return text;
}

}  // namespace progression
