/*
 * Follows a game clock from a serial port or a simulator and delivers an update whenever the
 * result differs from the last one. Public calls post to one serial queue, so State needs no lock.
 * Selecting a source starts a repeating tick that feeds the decoder from the simulator or opens
 * the port when a try is due. Bytes from an open port reach the same decoder between ticks, and
 * the tick turns the decoder's clock into an update.
 */
#include "clock/ControllerClockInput.hpp"

#include <algorithm>
#include <future>
#include <variant>

#include "games/ClockSimulator.hpp"
#include "games/ControllerClockDecoder.hpp"
#include "platform/SerialPort.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr Nanoseconds statusPeriod = 250ms;
constexpr double retrySeconds = 3.0;
constexpr std::size_t readBytes = 4096;
constexpr speed_t lineSpeed = B19200;

const char* const waitingForController = "Waiting for controller";
const char* const waitingForClock = "Waiting for clock";
const char* const disconnected = "USB disconnected";
const char* const simulatedFeedInterrupted = "Simulated feed interrupted";

const char* failureText(SerialPort::Failure failure) {
    switch (failure) {
        case SerialPort::Failure::inUse:
            return "USB in use by another app";
        case SerialPort::Failure::cannotOpen:
            return "Cannot open USB";
        case SerialPort::Failure::cannotReadSettings:
            return "Cannot read USB settings";
        case SerialPort::Failure::cannotConfigure:
            return "Cannot configure USB";
    }
    // Reached only for a value outside the enumerators; the switch has no default.
    return "Cannot open USB";
}

}  // namespace

class ControllerClockInput::State : public std::enable_shared_from_this<State> {
  public:
    State(SerialQueue& queue, bool allowSimulator, Deliver deliver, SerialDeviceListing devices)
        : queue_(queue),
          allowSimulator_(allowSimulator),
          deliver_(std::move(deliver)),
          devices_(std::move(devices)) {}

    // Starts from a clean slate: the old port is closed before the path changes, retryAt_ of 0
    // lets the first tick open at once, and the empty last_ guarantees that the first update is
    // delivered.
    void select(std::string path, Uuid session) {
        close();
        path_ = std::move(path);
        session_ = session;
        retryAt_ = 0;
        last_.reset();
        simulator_.reset();
        // When the simulator is not allowed, its path is handled like a device path and has to
        // pass the listing check in openPort.
        if (allowSimulator_ && path_ == simulatorPath) simulator_.emplace();
        timer_.cancel();
        timer_ = {};
        if (path_.empty()) {
            deliver_(
                ControllerClockUpdate{session_, std::nullopt, "Off", std::nullopt, std::nullopt});
            return;
        }
        timer_ = queue_.repeat(queue_.clock().now(), statusPeriod, Nanoseconds{0},
                               [weak = weak_from_this()] {
                                   if (auto self = weak.lock()) self->tick();
                               });
    }

    // Ignored unless the simulator is the source. The closing tick shows the change at once
    // instead of up to 250 ms later.
    void configureSimulator(bool running, bool interrupted, bool looping,
                            std::optional<int> resetSeconds) {
        if (!simulator_) return;
        const double now = uptime();
        simulator_->setRunning(running, now);
        simulator_->setInterrupted(interrupted);
        simulator_->setLooping(looping);
        if (resetSeconds) simulator_->reset(*resetSeconds, now);
        tick();
    }

    void stop() {
        timer_.cancel();
        close();
    }

  private:
    double uptime() const { return toSeconds(queue_.clock().now()); }

    void tick() {
        const double now = uptime();
        if (simulator_) {
            if (const auto packet = simulator_->packet(now)) parser_.receive(*packet, now);
            // Set in advance; updateAt shows it only while the decoder has no clock to display.
            connectionIssue_ = simulatedFeedInterrupted;
        } else if (!port_ && now >= retryAt_) {
            // A failed open at 10.0 s sets retryAt_ to 13.0, so the tick at 12.75 skips and the
            // one at 13.0 tries again. A port lost more than 3 seconds after its opening is
            // retried on the next tick.
            openPort();
            // From the tick's own reading, so a slow open does not stretch the interval.
            retryAt_ = now + retrySeconds;
        }
        deliverIfChanged(updateAt(now));
    }

    // The status is the clock when there is one, waitingForClock while the port is open but shows
    // none, and otherwise the last connection issue. The last two carry the warning.
    ControllerClockUpdate updateAt(double now) const {
        ControllerClockUpdate update;
        update.session = session_;
        if (port_ || simulator_) update.text = parser_.displayedClock(now);
        if (update.text) {
            update.status = "Connected · " + *update.text;
        } else {
            update.status = port_ ? waitingForClock : connectionIssue_;
            update.warning = ControllerClockUpdate::unavailableWarning;
        }
        update.receivedUptime = parser_.clockReceivedAt();
        return update;
    }

    // The comparison covers receivedUptime too, so a newly received clock is delivered even if its
    // text is the same.
    void deliverIfChanged(ControllerClockUpdate update) {
        if (update == last_) return;
        last_ = update;
        deliver_(update);
    }

    // The path must be in the current listing on every try, so an unplugged adapter is noticed
    // before any open. A new port gets a fresh decoder, so bytes from an earlier connection cannot
    // mix with its data.
    void openPort() {
        const std::vector<std::string> listed = devices_.list();
        if (std::find(listed.begin(), listed.end(), path_) == listed.end()) {
            connectionIssue_ = disconnected;
            return;
        }
        auto opened = SerialPort::open(path_, lineSpeed);
        if (const auto* failure = std::get_if<SerialPort::Failure>(&opened)) {
            connectionIssue_ = failureText(*failure);
            return;
        }
        port_.emplace(std::move(std::get<SerialPort>(opened)));
        parser_ = {};
        connectionIssue_ = waitingForClock;
        const int descriptor = port_->descriptor();
        reader_ = queue_.readChunks(
            descriptor, readBytes,
            [weak = weak_from_this(), descriptor](ByteView bytes, std::error_code error) {
                if (auto self = weak.lock()) self->received(descriptor, bytes, error);
            });
    }

    // The end of the file or a failed read is the adapter going away.
    void received(int descriptor, ByteView bytes, std::error_code error) {
        // Drops a call left over from a watch whose port has been closed.
        if (!port_ || port_->descriptor() != descriptor) return;
        if (!error) {
            parser_.receive(bytes, uptime());
            return;
        }
        // Also empties the decoder, so the clock disappears with the next tick, which delivers the
        // new status.
        close();
        connectionIssue_ = disconnected;
    }

    // The watch goes before the descriptor it watches; the port puts its settings back.
    void close() {
        reader_.reset();
        port_.reset();
        parser_ = {};
    }

    SerialQueue& queue_;
    const bool allowSimulator_;
    const Deliver deliver_;
    const SerialDeviceListing devices_;
    std::optional<ClockSimulator> simulator_;
    TimerHandle timer_;
    std::unique_ptr<SerialQueue::ReadWatch> reader_;
    std::optional<SerialPort> port_;
    std::string path_;
    Uuid session_ = Uuid::random();
    ControllerClockDecoder parser_;
    double retryAt_ = 0;
    std::string connectionIssue_ = waitingForController;
    std::optional<ControllerClockUpdate> last_;
};

ControllerClockInput::ControllerClockInput(bool allowSimulator, Deliver deliver,
                                           SerialDeviceListing devices)
    : queue_(std::make_unique<SerialQueue>(queueLabel)),
      state_(std::make_shared<State>(*queue_, allowSimulator, std::move(deliver),
                                     std::move(devices))) {}

// On the queue itself, for instance when Deliver drops the input, waiting would block the very
// work it waits for, so State is stopped directly. Elsewhere the wait keeps this object and the
// promise alive while the posted work uses them.
ControllerClockInput::~ControllerClockInput() {
    if (queue_->isCurrent()) {
        state_->stop();
        return;
    }
    std::promise<void> stopped;
    queue_->post([this, &stopped] {
        state_->stop();
        // A second turn of the queue, so the cancelled watch's last call has run too.
        queue_->post([&stopped] { stopped.set_value(); });
    });
    stopped.get_future().wait();
}

void ControllerClockInput::select(std::string path, Uuid session) {
    queue_->post([state = state_, path = std::move(path), session]() mutable {
        state->select(std::move(path), session);
    });
}

// Posted behind any earlier select, so a call made right after choosing the simulator finds it in
// place.
void ControllerClockInput::configureSimulator(bool running, bool interrupted, bool looping,
                                              std::optional<int> resetSeconds) {
    queue_->post([state = state_, running, interrupted, looping, resetSeconds] {
        state->configureSimulator(running, interrupted, looping, resetSeconds);
    });
}

}  // namespace quelvo
