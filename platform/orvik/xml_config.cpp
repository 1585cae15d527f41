/*
 * Turns XML into a tree of CXmlNode by way of expat's callbacks. xmlReadConfigFile loads the bytes
 * and passes them to xmlReadConfigText, which runs the parser once over the whole text. onStart,
 * onText and onEnd share one Builder, whose stack of open elements tells where the next node
 * belongs.
 */
#include "platform/orvik/xml_config.h"

#include <expat.h>

#include <fstream>
#include <sstream>

namespace {

// Expat puts this between the namespace URI and the local name. The character can't occur in an
// XML 1.0 document, so the first one found is the cut.
constexpr char kSeparator = '\x01';

struct Builder {
  std::unique_ptr<CXmlNode> root;
  std::vector<CXmlNode*> open;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* b = static_cast<Builder*>(data);
  auto node = std::make_unique<CXmlNode>();
  node->isElement = true;
  const std::string full = name;
  const size_t cut = full.find(kSeparator);
  if (cut == std::string::npos) {
    node->name = full;
  } else {
    node->namespaceURI = full.substr(0, cut);
    node->name = full.substr(cut + 1);
  }
  for (const XML_Char** a = attributes; a && *a; a += 2) {
    std::string key = a[0];
    const size_t k = key.find(kSeparator);
    if (k != std::string::npos) key = key.substr(k + 1);
    node->attributes.emplace_back(key, a[1]);
  }
  CXmlNode* raw = node.get();
  if (b->open.empty())
    b->root = std::move(node);
  else
    b->open.back()->children.push_back(std::move(node));
  // The raw pointer stays valid while the lists of children grow, as the tree owns the node
  // through a unique_ptr.
  b->open.push_back(raw);
}

void XMLCALL onEnd(void* data, const XML_Char*) { static_cast<Builder*>(data)->open.pop_back(); }

void XMLCALL onText(void* data, const XML_Char* s, int len) {
  auto* b = static_cast<Builder*>(data);
  if (b->open.empty()) return;
  auto& children = b->open.back()->children;
  // Expat hands a text over in pieces: one node per run of text.
  if (!children.empty() && !children.back()->isElement) {
    // Text such as a&amp;b comes as the pieces a, & and b and ends up as the one text a&b.
    children.back()->text.append(s, static_cast<size_t>(len));
    return;
  }
  auto node = std::make_unique<CXmlNode>();
  node->text.assign(s, static_cast<size_t>(len));
  children.push_back(std::move(node));
}

}  // namespace

std::string CXmlNode::firstChildText() const {
  if (children.empty() || children.front()->isElement) return {};
  return children.front()->text;
}

bool CXmlNode::hasChildElement() const {
  for (const auto& c : children)
    if (c->isElement) return true;
  return false;
}

std::unique_ptr<CXmlNode> xmlReadConfigText(std::string_view text, std::string* error) {
  XML_Parser parser = XML_ParserCreateNS("UTF-8", kSeparator);
  if (!parser) return nullptr;
  Builder b;
  XML_SetUserData(parser, &b);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  if (!ok && error) {
    *error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
             std::to_string(XML_GetCurrentLineNumber(parser));
  }
  // The error code and line live in the parser, so they are read before it is freed.
  XML_ParserFree(parser);
  if (!ok) return nullptr;
  return std::move(b.root);
}

// The number is ignored. An empty file is not well-formed and gives null.
std::unique_ptr<CXmlNode> xmlReadConfigFile(const std::string& path, long, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot be read";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return xmlReadConfigText(text.str(), error);
}
