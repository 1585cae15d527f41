// The resource compiler: reads a program's resource source (.qrc) and writes a
// C++ file holding the compiled blob, which registers itself at start-up.
//
// Source format, one statement a line ('#' starts a comment; numbers are
// decimal or 0x hex; texts are "quoted" UTF-8 with \t \n \\ \" escapes):
//
//   string <id> "<text>"
//   icon <name> "<file.png|file.bmp>"        bitmap <name> "<file>"
//   cursor <name> "<file.png>" <hotX> <hotY>  rcdata <name> "<file>"
//   menu <name>
//     popup "<text>" ... end                  (nested)
//     item "<text>" <id> [grayed] [disabled] [checked] [help]
//     separator
//   end
//   accelerators <name>
//     "<key>" <id> [virtkey] [shift] [control] [alt] [noinvert]   ("^C" = Ctrl+C as a character)
//     <vk number> <id> virtkey ...
//   end
//   dialog <name> <x> <y> <cx> <cy> [style <n>] [exstyle <n>] [caption "<t>"]
//          [font <points> "<face>"] [class "<c>"] [menu <name>]
//     control "<text>" <id> "<class>" <style> <x> <y> <cx> <cy> [exstyle <n>]
//   end
//
// Names are numbers (ordinals) or words. File paths are relative to the source.
// Usage: quorvel_rc <source.qrc> <output.cpp> [<depfile>]
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/dialog_template.h"
#include "platform/win32/controls/resource_blob.h"
#include "platform/win32/user/user_styles.h"

namespace {

using ctl::ResourceKey;
namespace fs = std::filesystem;

struct Token {
  std::string text;
  bool quoted = false;
};

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<Token> tokenize(const std::string& line, int lineNo) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t{"", true};
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char e = line[++i];
          t.text += e == 't' ? '\t' : e == 'n' ? '\n' : e;
        } else {
          t.text += line[i];
        }
        ++i;
      }
      if (i >= line.size()) throw Failure("line " + std::to_string(lineNo) + ": unterminated text");
      ++i;
      out.push_back(t);
    } else {
      Token t;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
      out.push_back(t);
    }
  }
  return out;
}

std::u16string utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    uint32_t c = static_cast<uint8_t>(s[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    c = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) c = (c << 6) | (static_cast<uint8_t>(s[i]) & 0x3F);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

long number(const Token& t, int lineNo) {
  char* end = nullptr;
  const long v = std::strtol(t.text.c_str(), &end, 0);
  if (t.quoted || t.text.empty() || *end) throw Failure("line " + std::to_string(lineNo) + ": a number is expected, not '" + t.text + "'");
  return v;
}

ResourceKey nameKey(const Token& t) {
  ResourceKey k;
  char* end = nullptr;
  const long v = std::strtol(t.text.c_str(), &end, 0);
  if (!t.quoted && !t.text.empty() && !*end && v >= 0 && v <= 0xFFFF) {
    k.ordinal = static_cast<uint16_t>(v);
    return k;
  }
  k.isName = true;
  for (char c : t.text) k.name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return k;
}

ResourceKey typeKey(uint16_t ordinal) {
  ResourceKey k;
  k.ordinal = ordinal;
  return k;
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void putText(std::vector<uint8_t>& b, const std::u16string& s) {
  for (char16_t c : s) put16(b, c);
  put16(b, 0);
}

std::vector<uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw Failure("cannot read " + p.string());
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An image file as a 32-bit bottom-up DIB (header + bits), alpha kept.
std::vector<uint8_t> imageAsDib(const fs::path& p) {
  std::vector<uint8_t> file = readFile(p);
  if (file.size() >= 14 && file[0] == 'B' && file[1] == 'M') return std::vector<uint8_t>(file.begin() + 14, file.end());
  cairo_surface_t* s = cairo_image_surface_create_from_png(p.string().c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw Failure(p.string() + " is neither a BMP nor a PNG file");
  }
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* px = cairo_image_surface_get_data(s);
  const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  std::vector<uint8_t> dib;
  put32(dib, 40);
  put32(dib, static_cast<uint32_t>(w));
  put32(dib, static_cast<uint32_t>(h));
  put16(dib, 1);
  put16(dib, 32);
  put32(dib, 0);
  put32(dib, static_cast<uint32_t>(w * h * 4));
  put32(dib, 2835);
  put32(dib, 2835);
  put32(dib, 0);
  put32(dib, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const uint32_t*>(px + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int x = 0; x < w; ++x) {
      uint32_t v = row[x];
      uint32_t a = alpha ? v >> 24 : 255;
      uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      if (alpha && a > 0 && a < 255) {  // cairo keeps premultiplied colours
        r = r * 255 / a;
        g = g * 255 / a;
        b = b * 255 / a;
      }
      put32(dib, (a << 24) | (r << 16) | (g << 8) | b);
    }
  }
  cairo_surface_destroy(s);
  return dib;
}

struct Compiler {
  fs::path base;
  std::vector<std::string> lines;
  size_t at = 0;
  std::vector<uint8_t> entries;
  uint32_t count = 0;
  std::vector<std::string> deps;

  void add(uint16_t type, const ResourceKey& name, const std::vector<uint8_t>& data) {
    ctl::appendBlobEntry(entries, typeKey(type), name, data);
    ++count;
  }

  bool next(std::vector<Token>* toks) {
    while (at < lines.size()) {
      *toks = tokenize(lines[at], static_cast<int>(at + 1));
      ++at;
      if (!toks->empty()) return true;
    }
    return false;
  }
  int lineNo() const { return static_cast<int>(at); }
  [[noreturn]] void fail(const std::string& why) const { throw Failure("line " + std::to_string(lineNo()) + ": " + why); }
  void need(const std::vector<Token>& t, size_t n) const {
    if (t.size() < n) fail("'" + t[0].text + "' needs more values");
  }

  fs::path file(const Token& t) {
    fs::path p = base / t.text;
    deps.push_back(fs::absolute(p).string());
    return p;
  }

  void menuLevel(std::vector<uint8_t>& out, int depth) {
    if (depth > 8) fail("menus nest too deep");
    std::vector<Token> t;
    std::vector<size_t> itemFlags;  // offsets of each item's flags word at this level
    while (next(&t)) {
      const std::string& k = t[0].text;
      if (k == "end") {
        if (itemFlags.empty()) fail("an empty menu level");
        const size_t last = itemFlags.back();
        out[last] |= 0x80;  // MF_END
        return;
      }
      itemFlags.push_back(out.size());
      if (k == "popup") {
        need(t, 2);
        put16(out, 0x10);  // MF_POPUP
        putText(out, utf16(t[1].text));
        menuLevel(out, depth + 1);
      } else if (k == "separator") {
        put16(out, 0x800);
        put16(out, 0);
        put16(out, 0);
      } else if (k == "item") {
        need(t, 3);
        uint16_t flags = 0;
        for (size_t i = 3; i < t.size(); ++i) {
          const std::string& f = t[i].text;
          if (f == "grayed") flags |= 0x1;
          else if (f == "disabled") flags |= 0x2;
          else if (f == "checked") flags |= 0x8;
          else if (f == "help") flags |= 0x4000;
          else fail("unknown menu flag '" + f + "'");
        }
        put16(out, flags);
        put16(out, static_cast<uint32_t>(number(t[2], lineNo())));
        putText(out, utf16(t[1].text));
      } else {
        fail("unknown menu statement '" + k + "'");
      }
    }
    fail("a menu without 'end'");
  }

  void menu(const std::vector<Token>& t) {
    need(t, 2);
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 0);
    menuLevel(out, 0);
    add(4, nameKey(t[1]), out);
  }

  void accelerators(const std::vector<Token>& head) {
    need(head, 2);
    std::vector<Token> t;
    std::vector<uint8_t> out;
    while (next(&t)) {
      if (t[0].text == "end") {
        if (out.empty()) fail("an empty accelerator table");
        out[out.size() - 8] |= 0x80;  // the last entry
        add(9, nameKey(head[1]), out);
        return;
      }
      need(t, 2);
      uint16_t flags = 0;
      for (size_t i = 2; i < t.size(); ++i) {
        const std::string& f = t[i].text;
        if (f == "virtkey") flags |= 0x01;
        else if (f == "noinvert") flags |= 0x02;
        else if (f == "shift") flags |= 0x04;
        else if (f == "control") flags |= 0x08;
        else if (f == "alt") flags |= 0x10;
        else fail("unknown accelerator flag '" + f + "'");
      }
      uint32_t key;
      if (t[0].quoted) {
        const std::string& s = t[0].text;
        if (s.size() == 2 && s[0] == '^') key = static_cast<uint32_t>((s[1] & 0x1F));
        else if (s.size() == 1) key = static_cast<uint8_t>(s[0]);
        else fail("an accelerator key is one character or ^X");
        if ((flags & 0x01) && key >= 'a' && key <= 'z') key -= 32;
      } else {
        key = static_cast<uint32_t>(number(t[0], lineNo()));
      }
      put16(out, flags);
      put16(out, key);
      put16(out, static_cast<uint32_t>(number(t[1], lineNo())));
      put16(out, 0);
    }
    fail("accelerators without 'end'");
  }

  void dialog(const std::vector<Token>& t) {
    need(t, 6);
    ctl::DialogTemplateData d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.x = static_cast<SHORT>(number(t[2], lineNo()));
    d.y = static_cast<SHORT>(number(t[3], lineNo()));
    d.cx = static_cast<SHORT>(number(t[4], lineNo()));
    d.cy = static_cast<SHORT>(number(t[5], lineNo()));
    for (size_t i = 6; i < t.size(); ++i) {
      const std::string& k = t[i].text;
      auto value = [&]() -> const Token& {
        if (i + 1 >= t.size()) fail("'" + k + "' needs a value");
        return t[++i];
      };
      if (k == "style") d.style = static_cast<DWORD>(number(value(), lineNo()));
      else if (k == "exstyle") d.exStyle = static_cast<DWORD>(number(value(), lineNo()));
      else if (k == "caption") d.title = utf16(value().text);
      else if (k == "class") d.className.text = utf16(value().text);
      else if (k == "menu") {
        ResourceKey m = nameKey(value());
        d.menu.isOrdinal = !m.isName;
        d.menu.ordinal = m.ordinal;
        d.menu.text = utf16(m.name);
      } else if (k == "font") {
        d.pointSize = static_cast<WORD>(number(value(), lineNo()));
        d.face = utf16(value().text);
        d.style |= DS_SETFONT;
      } else {
        fail("unknown dialog setting '" + k + "'");
      }
    }
    std::vector<Token> c;
    while (next(&c)) {
      if (c[0].text == "end") {
        add(5, nameKey(t[1]), ctl::writeDialogTemplate(d));
        return;
      }
      if (c[0].text != "control") fail("a dialog holds 'control' lines");
      need(c, 9);
      ctl::DialogItemTemplate it;
      it.text.text = utf16(c[1].text);
      it.id = static_cast<DWORD>(number(c[2], lineNo()));
      it.className.text = utf16(c[3].text);
      it.style = static_cast<DWORD>(number(c[4], lineNo()));
      it.x = static_cast<SHORT>(number(c[5], lineNo()));
      it.y = static_cast<SHORT>(number(c[6], lineNo()));
      it.cx = static_cast<SHORT>(number(c[7], lineNo()));
      it.cy = static_cast<SHORT>(number(c[8], lineNo()));
      if (c.size() >= 11 && c[9].text == "exstyle") it.exStyle = static_cast<DWORD>(number(c[10], lineNo()));
      if (d.items.size() == 0xFFFF) fail("too many controls");
      d.items.push_back(it);
    }
    fail("a dialog without 'end'");
  }

  void run() {
    std::vector<Token> t;
    while (next(&t)) {
      const std::string& k = t[0].text;
      if (k == "string") {
        need(t, 3);
        const long id = number(t[1], lineNo());
        if (id < 0 || id > 0xFFFF) fail("string ids are 0-65535");
        std::u16string s = utf16(t[2].text);
        std::vector<uint8_t> data;
        for (char16_t ch : s) put16(data, ch);
        add(6, typeKey(static_cast<uint16_t>(id)), data);
      } else if (k == "icon" || k == "bitmap") {
        need(t, 3);
        add(k == "icon" ? 3 : 2, nameKey(t[1]), imageAsDib(file(t[2])));
      } else if (k == "cursor") {
        need(t, 5);
        std::vector<uint8_t> data;
        put16(data, static_cast<uint32_t>(number(t[3], lineNo())));
        put16(data, static_cast<uint32_t>(number(t[4], lineNo())));
        std::vector<uint8_t> dib = imageAsDib(file(t[2]));
        data.insert(data.end(), dib.begin(), dib.end());
        add(1, nameKey(t[1]), data);
      } else if (k == "rcdata") {
        need(t, 3);
        add(10, nameKey(t[1]), readFile(file(t[2])));
      } else if (k == "menu") {
        menu(t);
      } else if (k == "accelerators") {
        accelerators(t);
      } else if (k == "dialog") {
        dialog(t);
      } else {
        fail("unknown statement '" + k + "'");
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <source.qrc> <output.cpp> [<depfile>]\n", argv[0]);
    return 2;
  }
  try {
    Compiler c;
    c.base = fs::path(argv[1]).parent_path();
    std::ifstream in(argv[1]);
    if (!in) throw Failure(std::string("cannot read ") + argv[1]);
    for (std::string line; std::getline(in, line);) c.lines.push_back(line);
    c.run();
    const std::vector<uint8_t> blob = ctl::finishBlob(c.entries, c.count);
    std::ostringstream out;
    out << "// Generated from " << fs::path(argv[1]).filename().string() << " by the resource compiler.\n"
        << "#include \"platform/win32/controls/resource_api.h\"\n\nnamespace {\n\nalignas(8) const unsigned char kBlob[] = {";
    for (size_t i = 0; i < blob.size(); ++i) out << (i % 16 ? "" : "\n    ") << static_cast<int>(blob[i]) << ',';
    out << "\n};\n\nstruct Registration {\n  Registration() { ctlRegisterResources(kBlob, kBlob, sizeof kBlob); }\n"
           "  ~Registration() { ctlUnregisterResources(kBlob); }\n} "
           "registration;\n\n}  // namespace\n";
    std::ofstream o(argv[2], std::ios::binary);
    o << out.str();
    if (!o) throw Failure(std::string("cannot write ") + argv[2]);
    if (argc > 3) {
      std::ofstream d(argv[3]);
      d << argv[2] << ":";
      for (const auto& p : c.deps) d << " " << p;
      d << "\n";
    }
  } catch (const Failure& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
