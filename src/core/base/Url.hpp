#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // "?a" has no value, "?a=" an empty one

    friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

// A URL reference (RFC 3986, on uriparser) held as the components it was written with: nothing
// is case-folded, decoded or normalised, so rules such as "the scheme is exactly https" compare
// the written text, and an empty query ("?") or fragment ("#") is present, not absent.
class Url {
  public:
    // Nothing when the text is not a URI reference, or its port is not a number up to 65535.
    static std::optional<Url> parse(std::string_view text);

    const std::optional<std::string>& scheme() const { return scheme_; }
    // The part of the user information before the first ":", and the part after it.
    const std::optional<std::string>& user() const { return user_; }
    const std::optional<std::string>& password() const { return password_; }
    // As written; an IPv6 literal without its brackets ("::1").
    const std::optional<std::string>& host() const { return host_; }
    // Absent when no port is written, or ":" is followed by nothing.
    std::optional<std::uint16_t> port() const { return port_; }
    // A ":" after the host, with or without digits after it.
    bool hasPortComponent() const { return portText_.has_value(); }
    // As written, percent escapes kept; empty when there is none.
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    // The query split at "&" and the first "=", percent escapes decoded ("+" stays "+").
    std::vector<QueryItem> queryItems() const;

    // The URL written out; for a parsed URL exactly the parsed text.
    std::string text() const;

    // This URL with `path` ("rest/v1/games", may hold "/") appended after one "/"; characters
    // that may not stand in a path are percent-encoded.
    Url appendingPath(std::string_view path) const;

    // This URL with its query replaced by the items in order, percent-encoded as query
    // components: letters, digits, "-._~" and "!$'()*,:@/?" stand as they are, every other byte
    // is escaped, so "&", "=", "+" and "#" inside a value reach the server as data.
    Url withQueryItems(const std::vector<QueryItem>& items) const;

  private:
    std::optional<std::string> scheme_;
    std::optional<std::string> userInfo_;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::optional<std::string> host_;
    bool hostIsIpLiteral_ = false;
    std::optional<std::string> portText_;
    std::optional<std::uint16_t> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Decodes %XX escapes; nothing when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace quelvo
