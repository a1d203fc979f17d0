// The player data file: its binary envelope, then the JSON inside.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "string_envelope.h"
#include "tc/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto text = progression::unwrapString(bytes, &why);
  if (!text) return 0;
  // What unwraps, wrapped again, unwraps to the same text.
  if (progression::unwrapString(progression::wrapString(*text)) != text) std::abort();
  auto doc = tc::parseJson<nlohmann::ordered_json>(*text);
  if (!doc.is_discarded()) (void)doc.dump();
  return 0;
}
