// A request body as the server's form parser reads it.
#include "server/form.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto parsed = tc::server::Form::parse(body);
  if (auto* form = std::get_if<tc::server::Form>(&parsed)) {
    for (const char* name : {"table", "facebookID", "score", "k", "name", "level"})
      if (const std::string* v = form->find(name); v && v->size() > body.size()) std::abort();
  } else if (std::get<std::string>(parsed).empty()) {
    std::abort();  // a refusal names its problem
  }
  return 0;
}
