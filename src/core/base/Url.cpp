/*
 * Parses URI references with uriparser, copies each component out as written, and writes URLs back
 * by joining those components. The path is cut from the source text itself. Percent-encoding works
 * under one of two character sets, one for paths and one for query data, and Url decodes escapes
 * only when its query items are read. The building methods change a copy and leave the original
 * URL as it was.
 */
#include "base/Url.hpp"

#include <uriparser/Uri.h>

#include <charconv>
#include <memory>

#include "base/ByteEncoding.hpp"

namespace quelvo {

namespace {

// A null `first` means the component was not written; an empty range with a non-null one gives an
// empty string, which keeps "?" apart from no query.
std::optional<std::string> rangeText(const UriTextRangeA& range) {
    if (range.first == nullptr) return std::nullopt;
    return std::string(range.first, range.afterLast);
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// "/" is kept so that a path may hold several segments. "%" is not, so an already escaped "a%20b"
// becomes "a%2520b".
bool isPathCharacter(unsigned char c) {
    static constexpr std::string_view allowed = "!$&'()*+,;=:@/";
    return isUnreserved(c) || allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

// What may stand in a query component as data: "&", "=" and "+" are escaped, so that they
// reach the server as data and not as separators.
bool isQueryDataCharacter(unsigned char c) {
    static constexpr std::string_view allowed = "!$'()*,:@/?";
    return isUnreserved(c) || allowed.find(static_cast<char>(c)) != std::string_view::npos;
}

template <class Keep>
std::string percentEncode(std::string_view text, Keep keep) {
    std::string out;
    for (char c : text) {
        // Text outside ASCII is escaped byte by byte: "é" as U+00E9 becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            out.push_back(c);
        } else {
            const std::uint8_t one[] = {byte};
            out += '%' + hex::encode(one, hex::LetterCase::upper);
        }
    }
    return out;
}

// The path as written: after "scheme:" and any "//authority", up to "?" or "#" (RFC 3986).
std::string writtenPath(std::string_view text, const std::optional<std::string>& scheme) {
    std::size_t start = scheme ? scheme->size() + 1 : 0;
    if (text.substr(start, 2) == "//")
        start = std::min(text.find_first_of("/?#", start + 2), text.size());
    const std::size_t end = std::min(text.find_first_of("?#", start), text.size());
    return std::string(text.substr(start, end - start));
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    // The ranges in `uri` point into this string, so it must live until rangeText has copied them.
    const std::string owned(text);
    UriUriA uri;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriExA(&uri, owned.data(), owned.data() + owned.size(), &errorPosition) !=
        URI_SUCCESS) {
        return std::nullopt;
    }
    std::unique_ptr<UriUriA, decltype(&uriFreeUriMembersA)> guard(&uri, &uriFreeUriMembersA);

    Url url;
    url.scheme_ = rangeText(uri.scheme);
    url.userInfo_ = rangeText(uri.userInfo);
    if (url.userInfo_) {
        // Only the first colon splits: "u:p:q" gives user "u" and password "p:q". With no colon,
        // substr takes everything as the user.
        const std::size_t colon = url.userInfo_->find(':');
        url.user_ = url.userInfo_->substr(0, colon);
        if (colon != std::string::npos) url.password_ = url.userInfo_->substr(colon + 1);
    }
    url.host_ = rangeText(uri.hostText);
    url.hostIsIpLiteral_ = uri.hostData.ip6 != nullptr || uri.hostData.ipFuture.first != nullptr;
    url.portText_ = rangeText(uri.portText);
    if (url.portText_ && !url.portText_->empty()) {
        std::uint16_t port = 0;
        const char* end = url.portText_->data() + url.portText_->size();
        const auto [stop, error] = std::from_chars(url.portText_->data(), end, port);
        // from_chars stops at a non-digit and reports 65536 as out of range; either refuses the
        // URL. portText_ keeps the written digits, so ":0443" gives port 443 yet is written back
        // unchanged.
        if (error != std::errc() || stop != end) return std::nullopt;
        url.port_ = port;
    }
    url.query_ = rangeText(uri.query);
    url.fragment_ = rangeText(uri.fragment);

    url.path_ = writtenPath(owned, url.scheme_);
    return url;
}

std::vector<QueryItem> Url::queryItems() const {
    std::vector<QueryItem> items;
    if (!query_) return items;
    std::string_view rest = *query_;
    if (rest.empty()) return items;
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string_view piece = rest.substr(0, amp);
        const std::size_t equals = piece.find('=');
        QueryItem item;
        // A parsed query holds only well-formed escapes, so decoding cannot fail here.
        item.name = percentDecode(piece.substr(0, equals)).value_or("");
        if (equals != std::string_view::npos) {
            item.value = percentDecode(piece.substr(equals + 1)).value_or("");
        }
        items.push_back(std::move(item));
        // "a=1&" yields a second item with an empty name, because the loop ends only after a piece
        // with no "&" behind it.
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

std::string Url::text() const {
    std::string out;
    if (scheme_) out += *scheme_ + ':';
    if (host_) {
        out += "//";
        if (userInfo_) out += *userInfo_ + '@';
        out += hostIsIpLiteral_ ? '[' + *host_ + ']' : *host_;
        if (portText_) out += ':' + *portText_;
    }
    out += path_;
    if (query_) out += '?' + *query_;
    if (fragment_) out += '#' + *fragment_;
    return out;
}

Url Url::appendingPath(std::string_view path) const {
    Url url = *this;
    if (url.path_.empty() || url.path_.back() != '/') url.path_ += '/';
    url.path_ += percentEncode(path, isPathCharacter);
    return url;
}

Url Url::withQueryItems(const std::vector<QueryItem>& items) const {
    Url url = *this;
    std::string query;
    for (const QueryItem& item : items) {
        // Counted by item, not by text: an item with an empty name still needs its "&".
        if (&item != &items.front()) query += '&';
        query += percentEncode(item.name, isQueryDataCharacter);
        if (item.value) query += '=' + percentEncode(*item.value, isQueryDataCharacter);
    }
    // An empty list sets an empty query, not an absent one, so text() still writes "?".
    url.query_ = std::move(query);
    return url;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A "%" needs two characters after it: "%41" at i = 0 passes because 2 < 3, while "%4"
        // gives 2 >= 2 and fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const auto byte = hex::decode(text.substr(i + 1, 2));
        if (!byte) return std::nullopt;
        out.push_back(static_cast<char>((*byte)[0]));
        i += 2;
    }
    return out;
}

}  // namespace quelvo
