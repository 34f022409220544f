/*
 * Lists the sound server's inputs, reports their coming and going, and records from them, all
 * through one libpulse context run by a threaded mainloop. Connection owns both and is shared by
 * the directory, its watches and its streams. A context that becomes ready is subscribed to and
 * its sources are listed before the phase turns to ready; a lost one reports its inputs as gone
 * and starts the retry timer. Handlers run on the mainloop thread with its lock held, so they must
 * not call the directory or destroy a watch or stream, which take that lock.
 */
#include "platform/PulseAudioDirectory.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "platform/RetryBackoff.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;

constexpr pa_sample_spec programSpec{PA_SAMPLE_FLOAT32LE, 48000, 2};
// At 48000 Hz this is 480 frames; with two channels of 4-byte floats, a fragment of 480 * 8 = 3840
// bytes.
constexpr pa_usec_t fragmentUsec = 10'000;

// Holds the mainloop lock for a scope. It is for threads other than the mainloop's own: callbacks
// already run under the lock, and libpulse forbids taking it there.
class MainloopLock {
  public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop) : mainloop_(mainloop) {
        pa_threaded_mainloop_lock(mainloop_);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(mainloop_); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

  private:
    pa_threaded_mainloop* mainloop_;
};

}  // namespace

struct PulseAudioDirectory::Connection {
    Connection(const MonotonicClock& clock, std::string serverAddress)
        : hostClock(clock), server(std::move(serverAddress)) {}
    // Streams and watches keep the connection, so it ends after the last of them.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // connecting lasts until the inputs are listed, not just until the context is up; waiting
    // lasts until the retry timer calls connect() again.
    enum class Phase { connecting, ready, waiting };

    const MonotonicClock& hostClock;
    const std::string server;
    pa_threaded_mainloop* mainloop = nullptr;

    // Mainloop thread, or under the mainloop lock.
    pa_context* context = nullptr;
    Phase phase = Phase::connecting;
    pa_time_event* retry = nullptr;
    // A server that goes away is looked for again soon and then about every second, so that
    // sound returns within moments of its restart.
    RetryBackoff backoff{100ms, 1s};
    // Names by server index, because a removal event brings just the index while watchers are told
    // the name.
    std::map<std::uint32_t, std::string> sourceNames;
    std::list<std::pair<std::uint64_t, DeviceChangeHandler>> watchers;
    std::uint64_t lastWatcher = 0;

    bool ready() const { return phase == Phase::ready; }

    void notify(const DeviceChange& change) {
        for (auto& [id, handler] : watchers) handler(change);
    }

    // Runs an operation to its end, or to its cancellation when the server goes; the caller
    // holds the mainloop lock.
    void await(pa_operation* operation) {
        // libpulse returns null when it could not issue the request, so there is nothing to wait
        // for.
        if (!operation) return;
        pa_operation_set_state_callback(
            operation,
            [](pa_operation*, void* userdata) {
                auto* self = static_cast<Connection*>(userdata);
                pa_threaded_mainloop_signal(self->mainloop, 0);
            },
            this);
        // One signal serves every waiter on this mainloop, so a wake-up may be meant for something
        // else and the state is read again. Waiting gives up the lock, which lets the mainloop
        // thread make progress.
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_threaded_mainloop_wait(mainloop);
        }
        pa_operation_set_state_callback(operation, nullptr, nullptr);
        pa_operation_unref(operation);
    }

    // A monitor source carries the index of the sink it listens to; other sources carry
    // PA_INVALID_INDEX there.
    static bool isInput(const pa_source_info* info) {
        return info->monitor_of_sink == PA_INVALID_INDEX;
    }

    void connect();
    void dropContext();
    void becameReady();
    void lost();
    void scheduleRetry();
};

namespace {

using Connection = PulseAudioDirectory::Connection;

void signalMainloop(Connection* connection) {
    pa_threaded_mainloop_signal(connection->mainloop, 0);
}

void onContextState(pa_context* context, void* userdata) {
    auto* connection = static_cast<Connection*>(userdata);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            return connection->becameReady();
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            return connection->lost();
        default:
            return;
    }
}

void onNewSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* connection = static_cast<Connection*>(userdata);
    // A nonzero eol marks the end of the answer or an error, and info then describes no source.
    if (eol || !info || !Connection::isInput(info)) return;
    connection->sourceNames[info->index] = info->name;
    connection->notify({info->name, true});
}

// The inputs of a server that has just been reached are all new to the captures waiting for
// them; the directory is ready once they are known.
void onReachedSource(pa_context* context, const pa_source_info* info, int eol, void* userdata) {
    auto* connection = static_cast<Connection*>(userdata);
    if (!eol) return onNewSource(context, info, eol, userdata);
    // The end of a listing from a context that has since been replaced must not mark the new one
    // as ready.
    if (connection->context != context) return;
    // Set after the sources were recorded and reported, so whoever sees ready finds the names
    // filled in. The signal wakes the constructor, which waits for the phase to leave connecting.
    connection->phase = Connection::Phase::ready;
    connection->backoff.reset();
    signalMainloop(connection);
}

void onSubscription(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                    void* userdata) {
    auto* connection = static_cast<Connection*>(userdata);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE) return;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (kind == PA_SUBSCRIPTION_EVENT_NEW) {
        // The event holds no name, so the source is looked up first; watchers hear of it from
        // onNewSource once the answer arrives.
        if (auto* operation =
                pa_context_get_source_info_by_index(context, index, onNewSource, connection)) {
            pa_operation_unref(operation);
        }
    } else if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        auto found = connection->sourceNames.find(index);
        // Monitors were not recorded, so their removal ends here without a report.
        if (found == connection->sourceNames.end()) return;
        // Copied because erasing the entry destroys the string it refers to.
        const std::string name = found->second;
        connection->sourceNames.erase(found);
        connection->notify({name, false});
    }
}

}  // namespace

void Connection::connect() {
    dropContext();
    // Must come before anything that can fail: lost() returns at once while the phase is still
    // waiting, and then no further retry would be scheduled.
    phase = Phase::connecting;
    context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), "Zorvanta Quelvo");
    if (!context) return lost();
    pa_context_set_state_callback(context, onContextState, this);
    // A failure may show both in the state callback and in this return value; the phase check in
    // lost() makes the two count as one. NOAUTOSPAWN keeps libpulse from starting a server itself.
    if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        lost();
    }
}

void Connection::dropContext() {
    if (!context) return;
    // The callbacks are detached first, because disconnecting changes the context's state and
    // would otherwise lead back into lost() in the middle of a deliberate teardown.
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

void Connection::becameReady() {
    // Subscribing goes ahead of listing so that an input plugged in between the two is not missed.
    // One that turns up through both simply overwrites its entry in sourceNames.
    pa_context_set_subscribe_callback(context, onSubscription, this);
    if (pa_operation* subscribing =
            pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr)) {
        pa_operation_unref(subscribing);
    }
    pa_operation* listing = pa_context_get_source_info_list(context, onReachedSource, this);
    if (!listing) return lost();
    pa_operation_unref(listing);
}

// The server went away, or was never there: its inputs are unplugged for everyone watching, and
// it is looked for again.
void Connection::lost() {
    if (phase == Phase::waiting) return;
    phase = Phase::waiting;
    // The map is emptied before the watchers are told. The dead context stays in place until
    // connect() drops it; meanwhile ready() is false, which keeps devices() and start() from using
    // it.
    const auto gone = std::exchange(sourceNames, {});
    for (const auto& [index, name] : gone) notify({name, false});
    scheduleRetry();
    signalMainloop(this);
}

void Connection::scheduleRetry() {
    timeval when{};
    pa_gettimeofday(&when);
    // With the backoff set to 100 ms and 1 s, failures in a row wait 100, 200, 400, 800 and then
    // 1000 ms each time, until a completed listing resets it.
    pa_timeval_add(
        &when, static_cast<pa_usec_t>(
                   std::chrono::duration_cast<std::chrono::microseconds>(backoff.next()).count()));
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
    // A time event fires once and stays allocated, so the same one is armed again; it is freed in
    // the destructor.
    if (retry) return api->time_restart(retry, &when);
    retry = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
            static_cast<Connection*>(userdata)->connect();
        },
        this);
}

PulseAudioDirectory::Connection::~Connection() {
    // Without a mainloop no context or timer was ever made.
    if (!mainloop) return;
    {
        // The timer and context go under the lock, but the lock must be released before the stop,
        // which joins the mainloop thread. For the same reason the last reference to the
        // connection must not be dropped on that thread.
        MainloopLock lock(mainloop);
        if (retry) pa_threaded_mainloop_get_api(mainloop)->time_free(retry);
        dropContext();
    }
    pa_threaded_mainloop_stop(mainloop);
    pa_threaded_mainloop_free(mainloop);
}

namespace {

// Lives on the stack of devices(), which is sound because await() returns only once the operation
// is done or cancelled and can no longer call back.
struct SourceListing {
    Connection* connection;
    std::vector<CaptureDevice> devices;
};

void onListedSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* listing = static_cast<SourceListing*>(userdata);
    if (eol) return signalMainloop(listing->connection);
    if (!info || !Connection::isInput(info)) return;
    // Recorded without a notification: the caller gets the list itself, and a later removal can
    // still be named.
    listing->connection->sourceNames[info->index] = info->name;
    listing->devices.push_back({info->name, info->description ? info->description : info->name});
}

class PulseAudioWatch final : public DeviceWatch {
  public:
    PulseAudioWatch(std::shared_ptr<Connection> connection, std::uint64_t id)
        : connection_(std::move(connection)), id_(id) {}
    ~PulseAudioWatch() override {
        // Once the lock is held no handler is running, so this handler is not called again after
        // the destructor. The lock ends with this body, before connection_ is let go, as the
        // connection's own destructor needs it free.
        MainloopLock lock(connection_->mainloop);
        connection_->watchers.remove_if([this](const auto& entry) { return entry.first == id_; });
    }

  private:
    std::shared_ptr<Connection> connection_;
    std::uint64_t id_;
};

class PulseAudioStream final : public AudioCaptureDevice {
  public:
    PulseAudioStream(std::shared_ptr<Connection> connection, std::string source, std::string name)
        : connection_(std::move(connection)), source_(std::move(source)), name_(std::move(name)) {}

    ~PulseAudioStream() override {
        MainloopLock lock(connection_->mainloop);
        if (!stream_) return;
        stopping_ = true;
        // Both callbacks hold a plain pointer to this object, so they are cleared before the
        // disconnect can trigger them.
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }

    const std::string& name() const override { return name_; }
    bool running() const override { return running_; }

    bool start(AudioBufferHandler onBuffer, InterruptionHandler onInterrupted) override {
        MainloopLock lock(connection_->mainloop);
        // Once a pa_stream exists, a further start() just reports whether it runs and ignores the
        // new handlers; after a failure or an interruption, a new object from open() is needed.
        if (stream_) return running_;
        if (!connection_->ready()) return false;
        onBuffer_ = std::move(onBuffer);
        onInterrupted_ = std::move(onInterrupted);
        stream_ = pa_stream_new(connection_->context, "Program input", &programSpec, nullptr);
        if (!stream_) return false;
        pa_stream_set_state_callback(stream_, onState, this);
        pa_stream_set_read_callback(stream_, onRead, this);
        pa_buffer_attr attributes{};
        // The largest value leaves the overall buffer limit to the server; fragsize sets how much
        // arrives at a time.
        attributes.maxlength = static_cast<std::uint32_t>(-1);
        attributes.fragsize =
            static_cast<std::uint32_t>(pa_usec_to_bytes(fragmentUsec, &programSpec));
        // The server must not move the stream to another input when this one goes away: the
        // operator chose this input, and its loss is reported.
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                           PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream_, source_.c_str(), &attributes, flags) < 0) {
            return false;
        }
        // onState signals when the stream is ready or has failed. The wait releases the lock, so
        // blocks can reach the handler before start() returns.
        while (true) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY) break;
            if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) return false;
            pa_threaded_mainloop_wait(connection_->mainloop);
        }
        running_ = true;
        return true;
    }

  private:
    static void onState(pa_stream* stream, void* userdata) {
        auto* self = static_cast<PulseAudioStream*>(userdata);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state != PA_STREAM_READY && state != PA_STREAM_FAILED &&
            state != PA_STREAM_TERMINATED) {
            return;
        }
        signalMainloop(self->connection_.get());
        // running_ is still false during start(), so a failure there is told by the return value
        // alone. Clearing it before the call keeps a second state change from reporting the loss
        // twice.
        if (state != PA_STREAM_READY && self->running_ && !self->stopping_) {
            self->running_ = false;
            self->onInterrupted_(std::nullopt);
        }
    }

    static void onRead(pa_stream* stream, std::size_t, void* userdata) {
        auto* self = static_cast<PulseAudioStream*>(userdata);
        const void* data = nullptr;
        std::size_t length = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &length) < 0 || length == 0) return;
            // Null data with a nonzero length is a hole in the recording: nothing is delivered for
            // it, but it still has to be dropped or the loop would meet it again.
            if (data) self->deliver(stream, data, length);
            pa_stream_drop(stream);
        }
    }

    void deliver(pa_stream* stream, const void* data, std::size_t length) {
        const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
        const double now = toSeconds(connection_->hostClock.now());
        CapturedAudioBuffer buffer;
        buffer.sampleRate = static_cast<int>(spec->rate);
        buffer.channels = spec->channels;
        buffer.bitsPerSample = static_cast<int>(pa_sample_size(spec) * 8);
        buffer.floatSamples = spec->format == PA_SAMPLE_FLOAT32LE;
        buffer.interleaved = true;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer.bytes.assign(bytes, bytes + length);
        const double duration = static_cast<double>(pa_bytes_to_usec(length, spec)) / 1e6;

        // The first sample was taken the stream's latency ago. Until the server's first timing
        // report that age is unknown, and a guess would later make the times run back: blocks
        // wait for it, then are stamped back to back before the first block it dates. A source
        // that delivers faster than real time reports a negative latency, but no sample is from
        // the future.
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream, &latency, &negative) != 0) {
            awaitingTiming_.push_back({std::move(buffer), duration});
            // The oldest block goes first, so those kept still run up to the block that is dated.
            if (awaitingTiming_.size() > maximumBlocksAwaitingTiming) awaitingTiming_.pop_front();
            return;
        }
        const double time = now - (negative ? 0.0 : static_cast<double>(latency) / 1e6);
        double earlier = time;
        // With now at 10.000 s, a latency of 0.030 s and two waiting 10 ms blocks, this block is
        // dated 9.970 and the count back starts at 9.950, giving 9.950, 9.960 and 9.970.
        for (const auto& waiting : awaitingTiming_) earlier -= waiting.duration;
        for (auto& waiting : awaitingTiming_) {
            stamp(std::move(waiting.buffer), earlier);
            earlier += waiting.duration;
        }
        awaitingTiming_.clear();
        stamp(std::move(buffer), time);
    }

    // The latency estimate jitters by microseconds; a block is never dated before the one ahead
    // of it.
    void stamp(CapturedAudioBuffer buffer, double time) {
        // A block computed at 9.9699 after one stamped 9.9700 is also stamped 9.9700, so times may
        // repeat but not fall. The initial minus infinity lets the first time through unchanged.
        lastStamp_ = std::max(time, lastStamp_);
        onBuffer_(std::move(buffer), lastStamp_);
    }

    struct AwaitingTiming {
        CapturedAudioBuffer buffer;
        double duration;
    };
    // About a second of 10 ms fragments.
    static constexpr std::size_t maximumBlocksAwaitingTiming = 100;
    std::deque<AwaitingTiming> awaitingTiming_;
    double lastStamp_ = -std::numeric_limits<double>::infinity();

    std::shared_ptr<Connection> connection_;
    std::string source_;
    std::string name_;
    pa_stream* stream_ = nullptr;
    AudioBufferHandler onBuffer_;
    InterruptionHandler onInterrupted_;
    // Atomic because running() reads it without the mainloop lock.
    std::atomic<bool> running_{false};
    bool stopping_ = false;
};

}  // namespace

PulseAudioDirectory::PulseAudioDirectory(const MonotonicClock& hostClock, const std::string& server)
    : connection_(std::make_shared<Connection>(hostClock, server)) {
    Connection& c = *connection_;
    c.mainloop = pa_threaded_mainloop_new();
    // The other methods check for a null mainloop too, and without one no stream or registered
    // watch is created, so those classes lock without checking.
    if (!c.mainloop) return;
    pa_threaded_mainloop_start(c.mainloop);
    MainloopLock lock(c.mainloop);
    // Blocks until the first attempt is settled: ready with the inputs known, or waiting after a
    // failure, with retries going on in the background.
    c.connect();
    while (c.phase == Connection::Phase::connecting) pa_threaded_mainloop_wait(c.mainloop);
}

PulseAudioDirectory::~PulseAudioDirectory() = default;

bool PulseAudioDirectory::connected() const {
    Connection& c = *connection_;
    if (!c.mainloop) return false;
    MainloopLock lock(c.mainloop);
    return c.ready();
}

std::vector<CaptureDevice> PulseAudioDirectory::devices() {
    Connection& c = *connection_;
    if (!c.mainloop) return {};
    MainloopLock lock(c.mainloop);
    if (!c.ready()) return {};
    SourceListing listing{&c, {}};
    c.await(pa_context_get_source_info_list(c.context, onListedSource, &listing));
    return listing.devices;
}

// Asks the server for a fresh list, so it blocks for a round trip and finds just what is present
// now. Recording begins with start(), not here.
std::unique_ptr<AudioCaptureDevice> PulseAudioDirectory::open(const std::string& id) {
    for (const auto& device : devices()) {
        if (device.id == id) {
            return std::make_unique<PulseAudioStream>(connection_, device.id, device.name);
        }
    }
    return nullptr;
}

std::unique_ptr<DeviceWatch> PulseAudioDirectory::watch(DeviceChangeHandler onChange) {
    Connection& c = *connection_;
    if (!c.mainloop) return std::make_unique<DeviceWatch>();
    MainloopLock lock(c.mainloop);
    const std::uint64_t id = ++c.lastWatcher;
    // Inputs already present are not replayed to a new watcher; it hears of changes from here on.
    c.watchers.emplace_back(id, std::move(onChange));
    return std::make_unique<PulseAudioWatch>(connection_, id);
}

}  // namespace quelvo
