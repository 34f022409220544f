#pragma once

#include <string>

#include "engine/AbsentParts.hpp"
#include "model/RelayTestPairing.hpp"
#include "model/WebPregameSource.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

// What the application runs with until the parts they stand for are built, beside the engine's
// own (engine/AbsentParts.hpp): each does nothing and reports nothing.

// No web page is ever loaded; the built-in break slate is the waiting screen.
class NoWebPages final : public WebPregameSource {
  public:
    void load(const std::string&) override {}
    void stop() override {}
    void previewDefault(BreakMessage, BreakScreenDetails) override {}
    const Published<bool>& ready() const override { return ready_; }
    const Published<bool>& loading() const override { return loading_; }
    std::shared_ptr<ProgramFrameStore> frames() override { return nullptr; }

  private:
    Published<bool> ready_{false};
    Published<bool> loading_{false};
};

// No relay pairing: a build that enables the relay test cannot have its configuration checked,
// so it counts as invalid and the test is refused.
class NoRelayPairing final : public RelayTestPairing {
  public:
    std::optional<RelayOperatorConfiguration> readConfiguration(
        const InfoDictionary& info) override {
        if (info.boolean("QuelvoRelayOperatorTestEnabled").value_or(false)) {
            throw RelayPairingSetupFailure(RelayPairingSetupError::invalidConfiguration);
        }
        return std::nullopt;
    }
    std::optional<std::string> pairedScope(const Url&) override { return std::nullopt; }
    std::shared_ptr<RelayTestClient> makeClient(const RelayContributionConfiguration&,
                                                const std::string&) override {
        return nullptr;
    }
};

}  // namespace quelvo
