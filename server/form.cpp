/*
 * Turns a URL-encoded request body into a map of decoded fields. Form::parse cuts the body at '&',
 * splits each piece at its first '=', runs both halves through percentDecode and gives back either
 * the whole form or a message, so one bad piece refuses the entire body.
 */
#include "server/form.h"

namespace tc::server {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // "%41" at the end of the input has i + 2 on its last character and gives 4 * 16 + 1 = 65,
      // 'A'; "%4" is refused.
      if (i + 2 >= in.size()) return false;
      int hi = hexValue(in[i + 1]);
      int lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += char(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

// Field names come from outside and end up in replies: keep them printable.
std::string printableName(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, 64)) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    out += ok ? c : '?';
  }
  return out;
}

}  // namespace

std::variant<Form, std::string> Form::parse(std::string_view body) {
  Form form;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(pos, end - pos);
    pos = end + 1;
    // Empty pieces are skipped, so "", "a=1&" and "a=1&&b=2" all parse.
    if (pair.empty()) {
      if (end == body.size()) break;
      continue;
    }
    size_t eq = pair.find('=');
    std::string name, value;
    // Decoding comes after the splitting, so an encoded '&' or '=' (%26, %3D) stays part of its
    // field. Without '=', eq is npos, the whole piece is the name and the value stays empty.
    if (!percentDecode(pair.substr(0, eq), name)) return std::string("malformed form encoding");
    if (eq != std::string_view::npos && !percentDecode(pair.substr(eq + 1), value))
      return "malformed form encoding in field \"" + printableName(name) + "\"";
    if (name.empty()) return std::string("form field without a name");
    if (name.size() > 64) return std::string("form field name too long");
    // Names are compared decoded, so "a=1&%61=2" repeats "a".
    if (form.fields_.count(name) != 0) return "field \"" + printableName(name) + "\" given twice";
    form.fields_.emplace(std::move(name), std::move(value));
    if (end == body.size()) break;
  }
  return form;
}

const std::string* Form::find(std::string_view name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &it->second;
}

}  // namespace tc::server
