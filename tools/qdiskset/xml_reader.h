// SPDX-License-Identifier: GPL-2.0-or-later
// A small, strict XML reader for DAT files: elements and their attributes, read as events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qdiskset {

struct XmlAttribute {
  std::string_view name;
  std::string_view value;  // references read, white space made spaces
};

// What the reader tells as it goes. Views and attributes last until the call returns.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // depth 1 is the root element.
  virtual void start(std::string_view name, const std::vector<XmlAttribute>& attributes, int depth,
                     int line) = 0;
  virtual void end(std::string_view name, int depth) = 0;
};

// The value of an attribute, or nullptr.
const std::string_view* xml_attribute(const std::vector<XmlAttribute>& attributes,
                                      std::string_view name);

// Reads a well-formed UTF-8 document (XML 1.0: the declaration, comments, processing
// instructions, CDATA, character and the five predefined entity references), telling the
// handler each element's start and end. Text is checked and passed over. A document type
// declaration is skipped; entities it declares are not known, so a reference to one is an
// error. At most kXmlMaxDepth elements inside one another and kXmlMaxAttributes on one.
// Throws ToolError "WHERE:LINE: what" (as the handler may too).
inline constexpr int kXmlMaxDepth = 64;
inline constexpr int kXmlMaxAttributes = 256;
void read_xml(std::string_view text, const std::string& where, XmlHandler& handler);

}  // namespace qdiskset
