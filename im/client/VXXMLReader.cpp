/*
 * Parses XML text with pugixml and rebuilds it as nested JSON objects. dictionaryForXMLString
 * first checks the outer shape of the document, then elementDictionary walks the tree, calling
 * itself once for each child element, while addChild merges the children of one parent. Nothing is
 * shared between calls: the parsed document lives for one call, and names and values are copied
 * into the JSON before it goes.
 */
#include "im/client/VXXMLReader.h"

#include <pugixml.hpp>

#include <cstring>
#include <nlohmann/json.hpp>

namespace {

// Cuts at the last colon, so "a:item" gives "item" and children with different prefixes can meet
// under one name.
std::string localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// The six compared characters include the colon, so an attribute such as "xmlnsx" is still kept.
bool isNamespaceDeclaration(const char* name) {
    return std::strcmp(name, "xmlns") == 0 || std::strncmp(name, "xmlns:", 6) == 0;
}

std::string trimmed(const std::string& text) {
    static constexpr const char* kBlank = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kBlank);
    // A text of blanks alone has no first position, and substr would throw on npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// A repeated name turns the entry into an array, in document order.
void addChild(nlohmann::json& parent, const std::string& name, nlohmann::json child) {
    auto existing = parent.find(name);
    if (existing == parent.end()) {
        parent[name] = std::move(child);
    } else if (existing->is_array()) {
        // An array found here comes from an earlier repeat: attribute values are strings and
        // elements are objects.
        existing->push_back(std::move(child));
    } else {
        *existing = nlohmann::json::array({std::move(*existing), std::move(child)});
    }
}

nlohmann::json elementDictionary(const pugi::xml_node& element) {
    nlohmann::json dictionary = nlohmann::json::object();
    for (const auto& attribute : element.attributes()) {
        if (isNamespaceDeclaration(attribute.name())) continue;
        dictionary[attribute.name()] = attribute.value();
    }
    std::string text;
    for (const auto& child : element.children()) {
        switch (child.type()) {
            case pugi::node_element:
                // Attributes are already in place, so a child of the same name joins them: id="1"
                // with a child id holding 2 gives ["1", {"text": "2"}].
                addChild(dictionary, localName(child.name()), elementDictionary(child));
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                text += child.value();
                break;
            default:
                break;
        }
    }
    text = trimmed(text);
    if (!text.empty()) dictionary["text"] = std::move(text);
    return dictionary;
}

}  // namespace

std::optional<nlohmann::json> VXXMLReader::dictionaryForXMLString(const std::string& xml) {
    pugi::xml_document document;
    // Parsing skips any document type declaration and expands only the predefined
    // and numeric character references, so an entity can never reach outside the text.
    const auto result = document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    if (!result) return std::nullopt;
    // The parser takes fragments too; a document has exactly one root element and nothing
    // but markup around it.
    pugi::xml_node root;
    for (const auto& node : document.children()) {
        if (node.type() == pugi::node_element) {
            if (root) return std::nullopt;
            root = node;
        } else if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) &&
                   !trimmed(node.value()).empty()) {
            return std::nullopt;
        }
    }
    // Blank or comment-only input passes the parser as a fragment and is refused here.
    if (!root) return std::nullopt;
    nlohmann::json top = nlohmann::json::object();
    top[localName(root.name())] = elementDictionary(root);
    return top;
}
