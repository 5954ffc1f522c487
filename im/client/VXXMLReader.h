#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// Reads an XML text into a tree of JSON objects: the top level holds the root element under
// its name; each element is an object of its attributes and its child elements by name (a
// repeated child name becomes an array in document order), with its text, trimmed of white
// space and line breaks at both ends, under "text" when not empty. Names are taken without
// their namespace prefix; namespace declarations are not attributes.
//
// Only the document itself is read: no document type, no external entity, nothing fetched.
class VXXMLReader {
  public:
    // nullopt when the text is not well-formed XML.
    static std::optional<nlohmann::json> dictionaryForXMLString(const std::string& xml);
};
