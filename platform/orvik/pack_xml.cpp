/*
 * Turns packs into XML text and back, with item data as hex digits. Writing appends to one string
 * and calls itself for nested packs; reading first has the text parsed into a node tree, then
 * walks that tree the same way, refusing the whole text at the first thing that does not fit. Both
 * directions pass typed data through packTurnData on a little-endian host, so the text is the same
 * whichever machine wrote it.
 */
#include "platform/orvik/pack_xml.h"

#include <cstdio>
#include <cstring>

#include "platform/orvik/xml_config.h"

namespace {

constexpr bool kHostBig = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

std::string codeText(DWORD code) {
  char c[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
  bool plain = true;
  // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
  // unsigned they fail the second.
  for (char ch : c)
    if (ch < 0x20 || ch > 0x7E || ch == '<' || ch == '>' || ch == '&' || ch == '"' || ch == '\'') plain = false;
  if (plain) return std::string(c, 4);
  // Room for "0x", eight digits and the closing zero.
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08X", code);
  return hex;
}

// The length alone picks the form: four bytes are taken as characters, so "0x12" is a code of four
// characters, and ten must be "0x" and eight hex digits.
bool readCode(const std::string& text, DWORD& code) {
  if (text.size() == 4) {
    code = (DWORD(BYTE(text[0])) << 24) | (DWORD(BYTE(text[1])) << 16) | (DWORD(BYTE(text[2])) << 8) | DWORD(BYTE(text[3]));
    return true;
  }
  if (text.size() != 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  code = 0;
  for (size_t i = 2; i < 10; ++i) {
    const char ch = text[i];
    const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (d < 0) return false;
    code = (code << 4) | DWORD(d);
  }
  return true;
}

void write(const CPack& pack, std::string& out) {
  out += "<pack shape=\"";
  out += pack.isList() ? "list" : "record";
  out += "\" type=\"" + codeText(pack.type()) + "\">";
  static const char* digits = "0123456789ABCDEF";
  for (const PackItem& item : pack.items()) {
    out += "<item";
    if (!pack.isList()) out += " key=\"" + codeText(item.key) + "\"";
    out += " type=\"" + codeText(item.type) + "\">";
    if (item.pack) {
      write(*item.pack, out);
    } else {
      // A copy, because the turn works in place and the pack is const.
      std::vector<uint8_t> data = item.data;
      // On a little-endian host a Long of 10 is stored as 0A 00 00 00 and turns into 00 00 00 0A,
      // written "0000000A".
      if (!kHostBig) packTurnData(item.type, data.data(), data.size());
      for (uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
      }
    }
    out += "</item>";
  }
  out += "</pack>";
}

// The pointer returned points into the node, so it is good only while the tree lives; null means
// there is no such attribute.
const std::string* attribute(const CXmlNode& e, const char* name) {
  for (const auto& [k, v] : e.attributes)
    if (k == name) return &v;
  return nullptr;
}

// Builds the pack in a local and moves it to `out` last, so a refusal at any depth leaves `out` as
// it was. Depth is 0 for the outermost pack.
bool read(const CXmlNode& e, CPack& out, int depth) {
  if (depth > kPackMaxDepth || !e.isElement || e.name != "pack" || !e.namespaceURI.empty()) return false;
  const std::string* shape = attribute(e, "shape");
  const std::string* typeText = attribute(e, "type");
  DWORD type = 0;
  if (!shape || !typeText || !readCode(*typeText, type)) return false;
  if (*shape != "list" && *shape != "record") return false;
  const bool list = *shape == "list";
  CPack pack = list ? CPack::list(type) : CPack::record(type);
  for (const auto& child : e.children) {
    if (!child->isElement) {
      // Only blanks and line breaks may stand between items, which lets the text be indented.
      if (child->text.find_first_not_of(" \t\r\n") != std::string::npos) return false;
      continue;
    }
    const CXmlNode& item = *child;
    if (item.name != "item" || !item.namespaceURI.empty()) return false;
    DWORD key = 0, itemType = 0;
    const std::string* k = attribute(item, "key");
    const std::string* t = attribute(item, "type");
    // A key is required in a record and refused in a list.
    if (!t || !readCode(*t, itemType) || (list ? k != nullptr : (!k || !readCode(*k, key)))) return false;
    // One item a key, the same rule the flat reader keeps.
    if (!list && pack.has(key)) return false;
    const CXmlNode* nested = nullptr;
    std::string hex;
    for (const auto& part : item.children) {
      if (part->isElement) {
        if (nested) return false;
        nested = part.get();
      } else {
        // Blanks are dropped and text parts joined, so the hex digits of an item may be spread
        // over several lines.
        for (char ch : part->text)
          if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') hex += ch;
      }
    }
    if (nested) {
      // An item holds either one nested pack or hex digits, and its type has to say which.
      if (!hex.empty() || itemType != kPackTypePack) return false;
      CPack sub;
      if (!read(*nested, sub, depth + 1)) return false;
      pack.putPack(key, sub);
      continue;
    }
    // Two digits make a byte, so an odd number is refused. No digits at all give an item of no
    // bytes.
    if (itemType == kPackTypePack || hex.size() % 2) return false;
    std::vector<uint8_t> data(hex.size() / 2);
    for (size_t i = 0; i < data.size(); ++i) {
      unsigned v = 0;
      for (int j = 0; j < 2; ++j) {
        const char ch = hex[2 * i + j];
        const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + unsigned(d);
      }
      data[i] = uint8_t(v);
    }
    // Undoes the turn made in write(), as the operation is its own inverse.
    if (!kHostBig) packTurnData(itemType, data.data(), data.size());
    pack.put(key, itemType, data.data(), data.size());
  }
  out = std::move(pack);
  return true;
}

}  // namespace

std::string packToXML(const CPack& pack) {
  std::string out;
  write(pack, out);
  return out;
}

bool packFromXML(std::string_view text, CPack& out) {
  std::unique_ptr<CXmlNode> root = xmlReadConfigText(text);
  return root && read(*root, out, 0);
}
