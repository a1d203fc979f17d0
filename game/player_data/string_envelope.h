#pragma once
// The binary envelope of the player data file: one string stored as a single-object graph
// of the published binary record format: a header record, one string record and the
// message-end record.
//
//   00 | root id 1 | header id -1 | major 1 | minor 0      (int32 little-endian each)
//   06 | object id 1 | 7-bit length | UTF-8 bytes
//   0B
#include <optional>
#include <string>
#include <string_view>

namespace progression {

std::string wrapString(std::string_view text);

// The string inside a whole, well-formed envelope; empty with the reason in *error otherwise.
// Anything after the message-end record counts as damage.
std::optional<std::string> unwrapString(std::string_view bytes, std::string* error = nullptr);

}  // namespace progression
