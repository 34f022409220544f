// A phone's pairing frames as they arrive on the connection, read by the wire and the
// computer's side of the exchange (the signed hello, then the sealed grant), and each message
// as the phone may write it: a message or a clear error, never a read past a frame; a message
// that reads writes out in the canonical form, which reads back to the same form.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cameras/CameraPairing.hpp"
#include "cameras/CameraPairingWire.hpp"
#include "cameras/TcpConnection.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "peers/LoopbackTcpPeer.hpp"
#include "platform/IoThreads.hpp"

namespace quelvo {
namespace {

using namespace CameraPairing;

constexpr std::string_view session = "cam-1";

Task<void> computerSide(CameraPairingWire& wire) {
    const Signed<Hello> hello = co_await wire.receive<Signed<Hello>>();
    validate(hello, session);
    const Envelope envelope = co_await wire.receive<Envelope>();
    open(envelope, Bytes(32, 7), Bytes(32, 9), session);
}

Task<void> connect(std::shared_ptr<TcpConnection> connection) {
    auto start = [connection](Completion<void> done) { connection->start(std::move(done)); };
    co_await completionOf<void>(std::move(start));
}

// The phone sends the bytes and closes; the computer reads what frames it can.
void overTheWire(std::string_view bytes) {
    static IoThreads network("fuzz-wire", 1);
    ManualExecutor main;
    peers::LoopbackTcpPeer phone;
    const auto connection = TcpConnection::make(network.context(), "127.0.0.1", phone.port());
    std::optional<Outcome<void>> connected;
    spawn(main, connect(connection), [&](Outcome<void> outcome) { connected.emplace(outcome); });
    // The kernel takes the connection before the phone accepts it.
    main.runUntil([&] { return connected.has_value(); }, std::chrono::seconds(10));
    QUELVO_FUZZ_HOLDS(connected && connected->ok());
    phone.accept();
    phone.write(std::string(bytes));
    phone.closeConnection();
    CameraPairingWire wire(connection);
    fuzz::endsOrRefuses(main, computerSide(wire));
    connection->cancel();
}

template <class Message>
void readsCanonically(std::string_view body) {
    std::optional<Message> message;
    if (!fuzz::readsOrRefuses([&] { message = decode<Message>(body); })) return;
    const std::string canonical = encode(*message);
    std::optional<Message> again;
    QUELVO_FUZZ_HOLDS(fuzz::readsOrRefuses([&] { again = decode<Message>(canonical); }));
    QUELVO_FUZZ_HOLDS(encode(*again) == canonical);
}

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const fuzz::Choice choice = fuzz::choose(data, size, 6);
    switch (choice.way) {
        case 0:
            overTheWire(choice.rest);
            break;
        case 1:
            readsCanonically<CameraPairing::Signed<CameraPairing::Hello>>(choice.rest);
            break;
        case 2:
            readsCanonically<CameraPairing::Envelope>(choice.rest);
            break;
        case 3:
            readsCanonically<CameraPairing::Grant>(choice.rest);
            break;
        case 4:
            readsCanonically<CameraPairing::Commitment>(choice.rest);
            break;
        default:
            readsCanonically<CameraPairing::Signed<CameraPairing::Request>>(choice.rest);
    }
    return 0;
}
