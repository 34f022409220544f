// URL references as services, pages and settings write them: parsed or refused, and a parsed
// URL writes out exactly as it was written and parses again to the same components.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Url.hpp"
#include "fuzz/FuzzSupport.hpp"

namespace {

bool sameComponents(const quelvo::Url& a, const quelvo::Url& b) {
    return a.scheme() == b.scheme() && a.user() == b.user() && a.password() == b.password() &&
           a.host() == b.host() && a.port() == b.port() &&
           a.hasPortComponent() == b.hasPortComponent() && a.path() == b.path() &&
           a.query() == b.query() && a.fragment() == b.fragment();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const std::string_view text = fuzz::textOf(data, size);
    percentDecode(text);
    const std::optional<Url> url = Url::parse(text);
    if (!url) return 0;
    QUELVO_FUZZ_HOLDS(url->text() == text);
    const std::optional<Url> again = Url::parse(url->text());
    QUELVO_FUZZ_HOLDS(again && sameComponents(*url, *again));

    const std::vector<QueryItem> items = url->queryItems();
    // Items written out as a query read back as the same items.
    if (url->scheme() && url->host()) {
        const Url rebuilt = url->withQueryItems(items);
        const std::optional<Url> reparsed = Url::parse(rebuilt.text());
        QUELVO_FUZZ_HOLDS(reparsed && reparsed->queryItems() == items);
        const Url appended = url->appendingPath(text.substr(0, 40));
        QUELVO_FUZZ_HOLDS(Url::parse(appended.text()).has_value());
    }
    return 0;
}
