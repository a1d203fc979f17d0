#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tc::server {

// The decoded fields of one application/x-www-form-urlencoded body.
class Form {
 public:
  // Fails on a broken percent escape, an empty or repeated field name, or a
  // field name longer than 64 bytes; the message names the problem.
  static std::variant<Form, std::string> parse(std::string_view body);

  const std::string* find(std::string_view name) const;

 private:
  std::map<std::string, std::string, std::less<>> fields_;
};

}  // namespace tc::server
