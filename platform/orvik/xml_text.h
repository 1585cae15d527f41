#pragma once
// Text written into XML (dialog layouts, the desktop's file-type files, asset
// references): the one escaper. XML 1.0 cannot hold most C0 control
// characters at all, not even as character references, so the rule is:
//   - & < > " become &amp; &lt; &gt; &quot; (text and double-quoted
//     attribute values alike);
//   - tab, line feed and carriage return become &#9; &#10; &#13;, so that an
//     attribute value keeps them through a reader's normalization;
//   - every other character XML 1.0 cannot hold (NUL and the other C0
//     controls, U+FFFE, U+FFFF) and every invalid UTF-8 part become U+FFFD.
// A writer that must keep such text exactly asks xmlCanHold first and writes
// it in a form of its own (hex, say) where it cannot.

#include <string>
#include <string_view>

std::string xmlEscape(std::string_view utf8);

// Whether xmlEscape keeps `utf8` exactly: valid UTF-8 of characters that
// XML 1.0 can hold.
bool xmlCanHold(std::string_view utf8);
