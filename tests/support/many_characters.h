#pragma once

// A text of many distinct characters, as a hostile or careless show may hold
// in one cue note: CJK unified ideographs from the rare end of the block
// first (no translation table has them), then Hangul syllables, the
// ideographs of the first extension, Yi syllables and kana.

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::test {

// The first `count` characters of that order (at most 40,022).
std::vector<char32_t> many_distinct_characters(std::size_t count);

// The same characters as UTF-8 text.
std::string many_distinct_characters_text(std::size_t count);

}  // namespace orvane::test
