#include "assembly/HTTPSRelayTestClient.hpp"

namespace quelvo {

Task<RelayResolvedSession> HTTPSRelayTestClient::resolve(std::string code) {
    // The client stays alive across the wait even if the test lets go of this adapter.
    std::shared_ptr<HTTPSRelayContributionClient> client = client_;
    Task<RelayResolvedSession> resolved = client->resolve(std::move(code));
    co_return co_await std::move(resolved);
}

void HTTPSRelayTestClient::nextConnection(const std::string& code, const Uuid& sessionID,
                                          const std::string& inputID, Completion completion) {
    client_->nextConnection(code, sessionID, inputID, std::move(completion));
}

}  // namespace quelvo
