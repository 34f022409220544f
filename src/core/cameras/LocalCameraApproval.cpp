/*
 * Runs one pairing from the address check to a usable endpoint. connect loads the identity, opens
 * the connection under a time limit, sends a commitment, validates the phone's hello, has the code
 * shown, sends the signed request and opens the sealed grant. One transcript of hello and request
 * yields the code, goes into the key and is needed again to open the grant. Vault calls run on the
 * worker pool because they block, while the exchange itself stays on the awaiting executor.
 */
#include "cameras/LocalCameraApproval.hpp"

#include <algorithm>
#include <asio/error.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/LinuxPlaces.hpp"
#include "cameras/CameraPairing.hpp"
#include "cameras/CameraPairingWire.hpp"
#include "cameras/LocalNetworkAddress.hpp"
#include "cameras/TcpConnection.hpp"

namespace quelvo {

namespace {

using namespace CameraPairing;

// The connection closed on every way out of the exchange.
struct ClosedOnExit {
    std::shared_ptr<TcpConnection> connection;
    TimerHandle watchdog;
    ~ClosedOnExit() {
        watchdog.cancel();
        connection->cancel();
    }
};

// The operator's answer while it is awaited, so that the time limit ends that wait as well.
using PendingAnswer = std::shared_ptr<Completion<bool>>;

Task<bool> operatorConfirms(const LocalCameraApproval::Verification& verification, std::string code,
                            bool trusted, PendingAnswer pending) {
    // A trusted phone's code is still passed on for display, but with a confirm that does nothing,
    // and the exchange goes on without waiting.
    if (trusted) {
        verification(std::move(code), true, [](bool) {});
        co_return true;
    }
    // The completion is stored in pending before the operator is asked, so the time limit can end
    // the wait from then on. Holding verification by reference works because connect owns it and
    // awaits this task.
    auto ask = [&verification, code = std::move(code), pending](Completion<bool> done) {
        *pending = done;
        verification(code, false, [done](bool matches) { done(Outcome<bool>(matches)); });
    };
    co_return co_await completionOf<bool>(std::move(ask));
}

// This computer's name as the phone shows it. A name that cleaning leaves empty (only control
// or format characters) is no name, so the phone gets the fallback, never an empty one.
std::string shownComputerName(std::string_view name) {
    std::string cleaned = cleanName(name);
    return cleaned.empty() ? linuxPlaces::fallbackComputerName : cleaned;
}

}  // namespace

std::optional<std::string> LocalCameraApproval::keyLabel(const InfoDictionary& info) {
    std::optional<std::string> label = info.string("QuelvoCameraPairingKeyLabel");
    if (!label || label->size() != keyLabelLength) return std::nullopt;
    // Bytes of 0x80 and above fail on either kind of char: as negative values they miss the lower
    // bound, as unsigned ones the upper.
    const bool printable =
        std::all_of(label->begin(), label->end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    return printable ? label : std::nullopt;
}

Task<LocalCameraApproval::Approved> LocalCameraApproval::connect(
    Environment environment, std::string id, std::string name, std::string host, std::int64_t port,
    Verification verification, std::stop_token stop) {
    // These checks precede any vault or network work. The port test also guards the narrowing to
    // 16 bits below, where 65536 would turn into 0.
    if (port < 1 || port > 65535 || !isLocalNetworkAddress(host) ||
        environment.keyLabel.size() != keyLabelLength)
        throwPairing(CameraPairingError::invalid);
    const CameraPairingVault& vault = environment.vault;
    auto readIdentity = [&vault] { return vault.identity(); };
    const Ed25519PrivateKey identity = co_await onPool(environment.pool, std::move(readIdentity));

    const std::shared_ptr<TcpConnection> connection =
        TcpConnection::make(environment.network, host, static_cast<std::uint16_t>(port));
    // Started with the connection, the limit also covers the operator's time on the phone.
    const PendingAnswer pending = std::make_shared<Completion<bool>>();
    // pending holds an empty completion until the operator is asked, so before that only the
    // connection is cancelled. During the question no read or write is waiting, and cancelling the
    // connection alone would not wake the task.
    auto cutOff = [connection, pending] {
        connection->cancel();
        if (*pending) {
            (*pending)(Outcome<bool>(
                std::make_exception_ptr(std::system_error(asio::error::operation_aborted))));
        }
    };
    const ClosedOnExit closing{connection, environment.main.postAfter(timeLimit, cutOff)};
    std::stop_callback cancelOnStop(stop, [connection] { connection->cancel(); });
    auto startConnection = [connection](Completion<void> done) {
        connection->start(std::move(done));
    };
    co_await completionOf<void>(std::move(startConnection));
    CameraPairingWire wire(connection);

    const X25519PrivateKey ephemeral = X25519PrivateKey::generate();
    const Offer ownOffer = offer(identity, ephemeral, shownComputerName(environment.computerName));
    // The order matters: this side is bound to its offer before it sees the hello, and the phone
    // answers knowing only a digest. Neither can then pick its keys or nonce to steer the
    // six-digit code.
    co_await wire.send(commitment(ownOffer));
    const Signed<Hello> hello = co_await wire.receive<Signed<Hello>>();
    validate(hello, id);
    // Taken only after validate, so trust is looked up for a key whose holder really signed this
    // hello.
    const Bytes phoneKey = hello.value.identity;
    auto checkTrust = [&vault, phoneKey] { return vault.isTrusted(phoneKey); };
    const bool trusted = co_await onPool(environment.pool, std::move(checkTrust));
    const Signed<Request> signedRequest = request(hello, identity, ownOffer);
    const Bytes bound = transcript(hello, signedRequest);
    // Deriving the key before the question means an unusable ephemeral key from the phone ends the
    // pairing without troubling the operator.
    const Bytes pairingKey = key(ephemeral, hello.value.ephemeral, bound, environment.keyLabel);
    const bool confirmed =
        co_await operatorConfirms(verification, verificationCode(bound), trusted, pending);
    if (!confirmed) throwPairing(CameraPairingError::invalid);
    co_await wire.send(signedRequest);
    const Envelope envelope = co_await wire.receive<Envelope>();
    const Grant grant = open(envelope, pairingKey, bound, id);

    Approved approved{};
    // A full list does not fail the pairing; it only sets notRemembered and the endpoint is still
    // returned. A storage error, by contrast, is thrown and ends it.
    if (grant.remembered) {
        auto rememberPhone = [&vault, phoneKey, phoneName = hello.value.name] {
            return vault.remember(phoneKey, phoneName);
        };
        approved.notRemembered = !co_await onPool(environment.pool, std::move(rememberPhone));
    }
    // The endpoint uses the port from the grant, not the one the pairing ran on. name and host are
    // moved because this is their last use.
    std::optional<LocalCameraEndpoint> endpoint = LocalCameraEndpoint::make(
        id, std::move(name), std::move(host), grant.port, grant.secret.reveal());
    if (!endpoint) throwPairing(CameraPairingError::invalid);
    approved.endpoint = std::move(*endpoint);
    co_return approved;
}

}  // namespace quelvo
