#pragma once
// Text that leaves the game (log lines, scenario replies, messages that quote
// input) must be valid UTF-8, even when it quotes bytes cut in the middle of
// a character. ValidUtf8 keeps every well-formed sequence and replaces each
// ill-formed byte with U+FFFD.
#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view text);
std::string ValidUtf8(std::string_view text);
