/*
 * Asks the relay for a connection with the stored code, session and input on each call, and turns
 * the answer into a publish target or an error. No answer is kept between calls.
 */
#include "relay/RelayPublishTargets.hpp"

#include <exception>
#include <utility>

namespace quelvo {
namespace {

// Only approvalRequired is translated, to accessDenied; any other error goes on as the same
// exception pointer.
std::exception_ptr asPublishFailure(const std::exception_ptr& error) {
    if (codeOf<RelayContributionError>(error) == RelayContributionError::approvalRequired) {
        return std::make_exception_ptr(PublishTargetFailure(PublishTargetError::accessDenied));
    }
    return error;
}

}  // namespace

RelayPublishTargets::RelayPublishTargets(RelayContributionClient& relay, std::string code,
                                         Uuid sessionID, std::string inputID)
    : relay_(relay), code_(std::move(code)), sessionID_(sessionID), inputID_(std::move(inputID)) {}

void RelayPublishTargets::operator()(std::function<void(Outcome<PublishTarget>)> done) const {
    // The callback owns done and does not refer to this object, so it can run after the object is
    // gone.
    relay_.nextConnection(code_, sessionID_, inputID_,
                          [done = std::move(done)](Outcome<RelayContributionConnection> grant) {
                              if (!grant.ok()) {
                                  done(Outcome<PublishTarget>(asPublishFailure(grant.error())));
                                  return;
                              }
                              RelayContributionConnection connection = std::move(grant).value();
                              done(Outcome<PublishTarget>(PublishTarget{
                                  std::move(connection.server), std::move(connection.streamKey)}));
                          });
}

}  // namespace quelvo
