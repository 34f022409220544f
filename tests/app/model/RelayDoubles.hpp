#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HeldCalls.hpp"
#include "model/RelayTestPairing.hpp"

namespace quelvo::model_test {

// A relay test client whose resolutions the test answers.
class ScriptedRelayClient final : public RelayTestClient {
  public:
    Task<RelayResolvedSession> resolve(std::string code) override {
        return resolves.call(std::move(code));
    }
    void invalidate() override { ++invalidations; }
    // Grants at once a connection whose name carries a relay token.
    void nextConnection(const std::string& code, const Uuid& sessionID, const std::string& inputID,
                        Completion completion) override;

    HeldCalls<RelayResolvedSession> resolves;
    int invalidations = 0;
    // The code, session and input of each connection asked for.
    std::vector<std::string> connectionsAsked;
};

// Relay pairing as a test sets it: the configuration read (or a failure to read it), the scope
// remembered for any server, and the one client it makes.
class ScriptedRelayPairing final : public RelayTestPairing {
  public:
    std::optional<RelayOperatorConfiguration> readConfiguration(const InfoDictionary&) override;
    std::optional<std::string> pairedScope(const Url& server) override;
    std::shared_ptr<RelayTestClient> makeClient(const RelayContributionConfiguration& contribution,
                                                const std::string& scopeID) override;

    std::optional<RelayOperatorConfiguration> configuration;
    bool configurationUnreadable = false;
    std::optional<std::string> scope;
    bool serverUnusable = false;
    std::shared_ptr<ScriptedRelayClient> client = std::make_shared<ScriptedRelayClient>();
    // Each server asked about, and the control address and scope of each client made.
    std::vector<std::string> servers;
    std::vector<std::string> clientsMade;
};

// The built-in relay test: scope "kestrels-test", code "40619", 840 seconds.
RelayOperatorConfiguration builtInRelayTest();
// The session the built-in test resolves to.
RelayResolvedSession relayTestSession();

}  // namespace quelvo::model_test
