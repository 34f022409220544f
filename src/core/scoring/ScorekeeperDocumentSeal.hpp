#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace quelvo {

// Tells the scorekeeper's own top document from the frames inside it. The web view hands the
// scoring handler a message without its sending frame, so a script injected into the top frame
// alone wraps the handler and adds a secret that is new for every document; a message without
// the current secret did not come from the current top document.
class ScorekeeperDocumentSeal {
  public:
    static constexpr const char* handlerName = "zorvantaQuelvoScoring";

    // Seals what the page posts to the handler `handler`.
    explicit ScorekeeperDocumentSeal(std::string handler = handlerName)
        : handler_(std::move(handler)) {
        renew();
    }

    // A new secret for the next document; messages sealed with the old one count as foreign.
    void renew();
    // The top frame's script, run at document start.
    std::string script() const;

    struct Opened {
        bool sealed = false;
        // The page's message: unwrapped when sealed, else what arrived.
        nlohmann::json body;
    };
    Opened open(nlohmann::json posted) const;

  private:
    std::string handler_;
    std::string secret_;
};

}  // namespace quelvo
