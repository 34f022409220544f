/*
 * Builds a script that wraps the web view's message handler, and unwraps what then arrives.
 * script() embeds the current secret, open() compares against that same secret, and renew()
 * replaces it, so a script built before renew() no longer matches and must be built again.
 */
#include "scoring/ScorekeeperDocumentSeal.hpp"

#include "base/ByteEncoding.hpp"
#include "base/SymmetricCrypto.hpp"

namespace quelvo {

namespace {

// Both names are written unquoted into the script and looked up again in open(), so they must stay
// valid JavaScript identifiers.
constexpr const char* sealKey = "zorvantaQuelvoSeal";
constexpr const char* messageKey = "message";

}  // namespace

void ScorekeeperDocumentSeal::renew() {
    secret_ = hex::encode(secureRandomBytes(32));
}

std::string ScorekeeperDocumentSeal::script() const {
    // `post` is bound before postMessage is redefined; looked up later, it would be the wrapper
    // calling itself.
    return std::string(
               "(() => {\n"
               "  const handlers = window.webkit && window.webkit.messageHandlers;\n"
               "  const handler = handlers && handlers.") +
           handler_ +
           ";\n"
           "  if (!handler) return;\n"
           "  const post = handler.postMessage.bind(handler);\n"
           "  const seal = '" +
           secret_ +
           "';\n"
           "  Object.defineProperty(handler, 'postMessage', {\n"
           "    value: (message) => post({ " +
           sealKey + ": seal, " + messageKey +
           ": message }),\n"
           "    writable: false, configurable: false, enumerable: false });\n"
           "})();";
}

ScorekeeperDocumentSeal::Opened ScorekeeperDocumentSeal::open(nlohmann::json posted) const {
    // Exactly two members are required, so an object with an extra key comes back whole and
    // unsealed.
    if (posted.is_object() && posted.size() == 2 && posted.contains(messageKey)) {
        const auto seal = posted.find(sealKey);
        if (seal != posted.end() && seal->is_string() && seal->get<std::string>() == secret_) {
            return {true, std::move(posted[messageKey])};
        }
    }
    return {false, std::move(posted)};
}

}  // namespace quelvo
