/*
 * Turns bytes into Base64 text and back through an alphabet table and its inverse, built from it
 * at compile time so the two cannot disagree. Both directions pack a group into the low 24 bits of
 * an integer, first item highest, then cut it into pieces of the other width. No state lasts
 * between calls.
 */
#include "tc/base64.h"

#include <array>
#include <cstdint>

namespace tc {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeReverse() {
  std::array<int8_t, 256> table{};
  // -1 marks bytes outside the alphabet, '=' among them; 0 is taken by 'A'.
  for (auto& v : table) v = -1;
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr auto kReverse = makeReverse();

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the uint8_t casts a byte of 0x80 or more would sign-extend where char is signed and
    // spoil its neighbours' bits.
    uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int fill = 0;
    if (last) {
      // '=' counts as fill only here; anywhere else the table's -1 refuses it.
      if (text[i + 3] == '=') fill = 1;
      if (fill == 1 && text[i + 2] == '=') fill = 2;
    }
    uint32_t n = 0;
    for (int j = 0; j < 4; ++j) {
      if (j >= 4 - fill) {
        n <<= 6;
        continue;
      }
      int8_t v = kReverse[static_cast<unsigned char>(text[i + j])];
      if (v < 0) return std::nullopt;
      n = (n << 6) | uint32_t(v);
    }
    out += char((n >> 16) & 0xFF);
    if (fill == 2) {
      // The leftover bits must be zero: "TQ==" decodes to "M", but "TR==" leaves 0x1000 and is
      // refused.
      if ((n & 0xFFFF) != 0) return std::nullopt;
      break;
    }
    out += char((n >> 8) & 0xFF);
    if (fill == 1) {
      if ((n & 0xFF) != 0) return std::nullopt;
      break;
    }
    out += char(n & 0xFF);
  }
  return out;
}

}  // namespace tc
