// SPDX-License-Identifier: GPL-2.0-or-later
// A small, strict XML reader for DAT files: elements, attributes and text, no DTD.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qdiskset {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // values with references read
  std::vector<XmlElement> children;
  std::string text;  // the character data directly inside it, joined
  int line = 0;

  // The attribute's value, or nullptr.
  const std::string* attribute(std::string_view key) const;
};

// The root element of a well-formed UTF-8 document (XML 1.0: the declaration, comments,
// processing instructions, CDATA, character and the five predefined entity references). A
// document type declaration is skipped; entities it declares are not known, so a reference to
// one is an error. At most kXmlMaxDepth elements inside one another and kXmlMaxAttributes on
// one. Throws ToolError "WHERE:LINE: what".
inline constexpr int kXmlMaxDepth = 64;
inline constexpr int kXmlMaxAttributes = 256;
XmlElement read_xml(std::string_view text, const std::string& where);

}  // namespace qdiskset
