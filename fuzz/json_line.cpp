// One line of outside JSON (a driver command, a server reply) through the bounded parser.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tc/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  auto value = tc::parseJson(line);
  if (value.is_discarded()) return 0;
  // What it accepts is within the depth limit and survives a dump and a second parse.
  const std::string text = value.dump();
  if (!tc::jsonDepthWithin(text)) std::abort();
  auto again = tc::parseJson(text);
  if (again.is_discarded() || again != value) std::abort();
  nlohmann::json copy = value;  // copying is recursive: the depth limit keeps it safe
  (void)copy;
  return 0;
}
