/*
 * Turns the feed's XML into one UpdateItem, and the text of its detached signature into 64 bytes.
 * Parsing is all or nothing: the helpers return a checked value or throw, so no caller sees a
 * half-filled item. Signatures are checked here for their form only, not for whether they match
 * anything.
 */
#include "updates/UpdateFeed.hpp"

#include <pugixml.hpp>

#include <charconv>
#include <iterator>

#include "updates/UpdateError.hpp"

namespace quelvo::UpdateFeed {

namespace {

[[noreturn]] void invalid() {
    throw updateError(UpdateFailure::feedInvalid);
}

std::string required(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute || *attribute.value() == '\0') invalid();
    return attribute.value();
}

pugi::xml_node onlyChild(const pugi::xml_node& parent, const char* name) {
    const auto children = parent.children(name);
    // Counts direct children of this name only: none or two are refused, while elements with other
    // names are passed over.
    if (std::distance(children.begin(), children.end()) != 1) invalid();
    return *children.begin();
}

std::int64_t positiveLength(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A number followed by other text, as in "12a", leaves `stop` short of the end, and one too
    // large for 64 bits sets `error`. A length of exactly 1073741824 still passes.
    if (error != std::errc() || stop != end || value <= 0 || value > maximumArchiveBytes) {
        invalid();
    }
    return value;
}

Bytes signatureBytes(std::string_view text) {
    const auto bytes = base64::decode(text);
    if (!bytes || bytes->size() != 64) invalid();
    return *bytes;
}

}  // namespace

UpdateItem parse(std::string_view text) {
    if (static_cast<std::int64_t>(text.size()) > maximumBytes) invalid();
    pugi::xml_document document;
    // By default pugixml skips a document type declaration silently; parse_doctype keeps it as a
    // node, which the loop below needs in order to refuse it.
    const auto parsed = document.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
    if (!parsed) invalid();
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_doctype) invalid();
    }
    const pugi::xml_node feed = document.document_element();
    if (std::string_view(feed.name()) != "feed") invalid();
    const pugi::xml_node item = onlyChild(feed, "item");
    const pugi::xml_node enclosure = onlyChild(item, "enclosure");

    UpdateItem update;
    update.build = required(item, "build");
    update.version = required(item, "version");
    update.architecture = required(item, "architecture");
    if (const pugi::xml_attribute channel = item.attribute("channel")) {
        update.channel = channel.value();
    }
    update.url = required(enclosure, "url");
    update.length = positiveLength(required(enclosure, "length"));
    update.signature = signatureBytes(required(enclosure, "signature"));
    return update;
}

// Line breaks at the end are dropped before decoding, since text files commonly end with one. Bad
// Base64 or a wrong size counts as an unsigned feed, not as an invalid one.
Bytes signature(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const auto bytes = base64::decode(text);
    if (!bytes || bytes->size() != 64) throw updateError(UpdateFailure::feedNotSigned);
    return *bytes;
}

}  // namespace quelvo::UpdateFeed
