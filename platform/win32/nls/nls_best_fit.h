#pragma once
// Best-fit characters: what a character that a code page lacks is written as
// when the caller allows it (Latin letters with marks as their base letter,
// full-width ASCII as ASCII).

namespace nls {

// The best-fit character of `c`, or 0 when it has none.
char16_t bestFit(char16_t c);

}  // namespace nls
