#pragma once
// Configuration files of the framework read as a small document tree: element
// names with their namespace URIs, attributes, child nodes and texts.
// xmlReadConfigFile reads a file, xmlReadConfigText a text; both answer null
// for a file that cannot be read or is not well-formed XML (the parser's
// message and line go to *error when it is given).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CXmlNode {
  bool isElement = false;
  std::string name;          // local name of an element
  std::string namespaceURI;  // of an element; empty when it has none
  std::string text;          // of a text node
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<CXmlNode>> children;

  // The value of the first child node: its text when it is a text node, else
  // empty (an element without children has empty text).
  std::string firstChildText() const;
  bool hasChildElement() const;
};

std::unique_ptr<CXmlNode> xmlReadConfigText(std::string_view text, std::string* error = nullptr);
std::unique_ptr<CXmlNode> xmlReadConfigFile(const std::string& path, long flags = 0, std::string* error = nullptr);
