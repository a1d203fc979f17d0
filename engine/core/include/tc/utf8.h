#pragma once
// Text from outside (a server's reply, a file) as valid UTF-8: what a screen shows and what an
// answer carries never holds a broken sequence, which the JSON writer would refuse.
#include <string>
#include <string_view>

namespace tc {

bool isValidUtf8(std::string_view text);
// Each byte that starts no well-formed sequence (overlong forms, surrogates and code points past
// U+10FFFF included) becomes U+FFFD; valid text comes back unchanged.
std::string validUtf8(std::string_view text);

}  // namespace tc
