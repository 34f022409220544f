/*
 * Keeps one background thread per receiver that connects to a camera over SRT, reads its MPEG
 * transport stream, decodes the video and hands out NV12 frames. The thread and the receiver share
 * a State, so the thread can outlive the receiver. State::run() repeats attempt(), which sets up
 * and connects a socket and lends it to a Reception; libavformat then pulls data through
 * Reception's read callback. A reason for ending travels back in one failure string, reported once
 * the socket is closed. stop() clears `active`, which the loops test, and closes the socket to end
 * blocking calls.
 */
#include "cameras/LocalCameraReceiver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <srt/srt.h>
#include <syslog.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cameras/LocalCameraFailure.hpp"
#include "media/LibavPointers.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

namespace {

constexpr const char* connectingText = "Connecting to local camera…";
constexpr const char* connectedText = "Connected — waiting for camera video";
constexpr const char* disconnectedText = "Camera disconnected — retrying";
constexpr const char* stalledText = "Camera data received, but video stalled — retrying";
constexpr const char* noDataText = "Camera connected, but no video data — retrying";
constexpr const char* unsupportedText = "Camera video format unsupported — retrying";
constexpr const char* tooLargeText = "Camera video too large — retrying";
constexpr int ioBufferSize = 64 * 1024;

void startSrt() {
    static std::once_flag once;
    std::call_once(once, [] {
        srt_startup();
        // Its warnings repeat every watch interval without video; errors still show.
        srt_setloglevel(LOG_ERR);
    });
}

// Names without a branch of their own are read as whole numbers, and the last choice is
// SRTO_PBKEYLEN. A new entry in srtOptions() therefore needs its own case here, and std::stoi
// throws on text that does not start with a number.
bool setOption(SRTSOCKET socket, const std::string& name, const std::string& value) {
    if (name == "transtype") {
        const SRT_TRANSTYPE live = SRTT_LIVE;
        return srt_setsockflag(socket, SRTO_TRANSTYPE, &live, sizeof live) == 0;
    }
    if (name == "passphrase") {
        return srt_setsockflag(socket, SRTO_PASSPHRASE, value.data(), int(value.size())) == 0;
    }
    if (name == "enforcedencryption") {
        const bool enforced = value == "true";
        return srt_setsockflag(socket, SRTO_ENFORCEDENCRYPTION, &enforced, sizeof enforced) == 0;
    }
    const int number = std::stoi(value);
    const SRT_SOCKOPT option = name == "latency"     ? SRTO_LATENCY
                               : name == "conntimeo" ? SRTO_CONNTIMEO
                                                     : SRTO_PBKEYLEN;
    return srt_setsockflag(socket, option, &number, sizeof number) == 0;
}

// Accepts numeric addresses only: inet_pton() looks up no names, so a host name gives none and
// attempt() reports an invalid address. Both pointers view the same storage, and the family is set
// once the text has parsed.
std::optional<sockaddr_storage> socketAddress(const std::string& host, std::int64_t port) {
    sockaddr_storage address{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (port < 1 || port > 65535) return std::nullopt;
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }
    return std::nullopt;
}

// Must run on the thread of the failed srt_connect(), before another SRT call replaces its last
// error and before the socket, which holds the reject reason, is closed.
SrtConnectFailure connectFailure(SRTSOCKET socket) {
    const int error = srt_getlasterror(nullptr);
    if (error == SRT_ECONNREJ || error == SRT_ENOSERVER)
        return {SrtConnectFailure::Kind::rejected, srt_getrejectreason(socket)};
    if (error == SRT_ECONNSOCK || error == SRT_EINVSOCK || error == SRT_EINVOP ||
        error == SRT_EINVPARAM) {
        return {SrtConnectFailure::Kind::cannotConnect, 0};
    }
    return {SrtConnectFailure::Kind::other, 0};
}

// Both orientations of full HD pass: 1920x1080 and 1080x1920 are 2,073,600 pixels, exactly the
// limit. 1920x1200 fits each side but has 2,304,000 pixels and is refused. A size still unknown,
// given as 0, passes, which is why decode() tests again later.
bool tooLarge(int width, int height) {
    return width > LocalCameraReceiver::maximumWidth ||
           height > LocalCameraReceiver::maximumHeight ||
           std::int64_t(width) * height > LocalCameraReceiver::maximumPixels;
}

}  // namespace

// Shared by the receiver and its thread. The endpoint and both callbacks are set before the thread
// starts and only read afterwards, so they need no lock; `lock` guards `active`, `lastFrame` and
// `connection`.
struct LocalCameraReceiver::State {
    LocalCameraEndpoint endpoint;
    LocalCameraFrameHandler frame;
    LocalCameraStatusHandler status;
    SystemMonotonicClock clock;

    mutable std::mutex lock;
    std::condition_variable wake;
    bool active = true;
    // Starting point of the stall limit: the last delivered frame, or the moment of connection
    // when none has come since.
    Nanoseconds lastFrame{};
    SRTSOCKET connection = SRT_INVALID_SOCK;
    std::atomic<bool> finished{false};

    bool isActive() const {
        std::lock_guard guard(lock);
        return active;
    }
    void markFrame() {
        std::lock_guard guard(lock);
        lastFrame = clock.now();
    }
    Nanoseconds sinceLastFrame() const {
        std::lock_guard guard(lock);
        return clock.now() - lastFrame;
    }
    // Called without `lock` held, since the callback would deadlock if it called stop() while this
    // thread owned the mutex.
    void report(const std::string& text) const { status(false, text); }
    // Interrupted by stop(); true when the whole pause passed.
    void rest(Nanoseconds duration) {
        std::unique_lock guard(lock);
        // The predicate is tested before waiting, so a stop() that came earlier ends the pause at
        // once, and a spurious wake-up does not shorten it.
        wake.wait_for(guard, duration, [this] { return !active; });
    }

    void run();
    void attempt(bool first);
};

namespace {

// One connection's demultiplexing and decoding, fed by the SRT socket through a custom I/O
// context whose reads also keep the stall and disconnection watch.
class Reception {
  public:
    Reception(LocalCameraReceiver::State& state, SRTSOCKET socket, std::string& failure)
        : state_(state), socket_(socket), failure_(failure) {}

    // Sets up libavformat on top of the socket and returns when the connection is over. `this` is
    // handed to C callbacks, so the object must stay in place until then.
    void run() {
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(ioBufferSize));
        io_ = avio_alloc_context(buffer, ioBufferSize, 0, this, &Reception::read, nullptr, nullptr);
        // Without a context nothing has taken over the buffer, so it is freed here.
        if (!io_) return av_free(buffer);
        AVFormatContext* input = avformat_alloc_context();
        input->pb = io_;
        // With this flag libavformat leaves the I/O context to its creator, which is why it is
        // freed at the end of run().
        input->flags |= AVFMT_FLAG_CUSTOM_IO;
        input->interrupt_callback = {&Reception::interrupted, this};
        AVDictionary* options = nullptr;
        // A small probe, in bytes, lets the input open after little data instead of holding back
        // the first picture.
        av_dict_set(&options, "probesize", "4096", 0);
        const int opened =
            avformat_open_input(&input, nullptr, av_find_input_format("mpegts"), &options);
        av_dict_free(&options);
        // A failed avformat_open_input() has already freed the context, so only a success is given
        // an owner. The inner scope closes the input before the I/O context it reads from is
        // freed.
        if (opened >= 0) {
            InputPtr owned(input);
            demultiplex(owned.get());
        }
        // libavformat may have replaced the buffer since it was allocated, so the context's
        // current pointer is freed, not the local one.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }

  private:
    static int interrupted(void* opaque) {
        return static_cast<Reception*>(opaque)->state_.isActive() ? 0 : 1;
    }

    static int read(void* opaque, std::uint8_t* buffer, int size) {
        return static_cast<Reception*>(opaque)->readMessage(buffer, size);
    }

    // Waits at most one watch interval per receive, so a stall or a lost connection is seen
    // within half a second.
    int readMessage(std::uint8_t* buffer, int size) {
        while (state_.isActive()) {
            // The limit counts from the last frame, not the last byte, so a camera that keeps
            // sending data without a decodable picture is also given up. With a receive timeout of
            // 500 ms, a silent camera is noticed about 8 to 8.5 seconds after its last frame.
            if (state_.sinceLastFrame() >= LocalCameraReceiver::stallLimit) {
                failure_ = stallText();
                return AVERROR_EXIT;
            }
            const int received = srt_recvmsg(socket_, reinterpret_cast<char*>(buffer), size);
            if (received > 0) return received;
            // A receive that merely timed out leaves the socket connected, and the loop goes round
            // to test the stall limit again. A lost connection ends the input without touching
            // `failure_`, so the preset "disconnected" text stands.
            if (srt_getsockstate(socket_) != SRTS_CONNECTED) return AVERROR_EOF;
        }
        return AVERROR_EXIT;
    }

    std::string stallText() const {
        SRT_TRACEBSTATS statistics{};
        // The byte total tells a camera that sends nothing from one whose data yields no pictures.
        // Unreadable statistics count as no data.
        if (srt_bstats(socket_, &statistics, 0) == 0 && statistics.byteRecvTotal != 0)
            return stalledText;
        return noDataText;
    }

    void demultiplex(AVFormatContext* input) {
        PacketPtr packet(av_packet_alloc());
        FramePtr picture(av_frame_alloc());
        // Blocks inside readMessage(), so a stall, a lost connection or stop() ends this loop as a
        // failed read. Packets of other streams are dropped, and each packet is released before
        // the next read or the return.
        while (state_.isActive() && av_read_frame(input, packet.get()) >= 0) {
            const AVStream* stream = input->streams[packet->stream_index];
            const bool keepGoing = stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
                                   decode(*stream->codecpar, *packet, *picture);
            av_packet_unref(packet.get());
            if (!keepGoing) return;
        }
    }

    // Returns false only to end the connection, with `failure_` already set. A packet the decoder
    // rejects is skipped with true, since a stream joined midway may begin with data that cannot
    // be decoded yet.
    bool decode(const AVCodecParameters& parameters, const AVPacket& packet, AVFrame& picture) {
        if (!decoder_ && !openDecoder(parameters)) return false;
        if (avcodec_send_packet(decoder_.get(), &packet) < 0) return true;
        // The sequence header gives the size before any picture of it is handed out.
        if (tooLarge(decoder_->width, decoder_->height)) {
            failure_ = tooLargeText;
            return false;
        }
        // One packet may release no picture or several, so the decoder is drained until it asks
        // for more input.
        while (avcodec_receive_frame(decoder_.get(), &picture) >= 0) {
            if (tooLarge(picture.width, picture.height)) {
                failure_ = tooLargeText;
                return false;
            }
            deliver(picture);
            av_frame_unref(&picture);
        }
        return true;
    }

    // Runs on the first video packet, and the decoder then serves the rest of the connection; a
    // reconnect makes a new Reception and so a new decoder.
    bool openDecoder(const AVCodecParameters& parameters) {
        if ((parameters.codec_id != AV_CODEC_ID_H264 && parameters.codec_id != AV_CODEC_ID_HEVC)) {
            failure_ = unsupportedText;
            return false;
        }
        if (tooLarge(parameters.width, parameters.height)) {
            failure_ = tooLargeText;
            return false;
        }
        const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), &parameters) < 0) {
            failure_ = unsupportedText;
            return false;
        }
        // One thread: frame threads would hold back a picture, and 720p decodes fast enough.
        decoder_->thread_count = 1;
        if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
            failure_ = unsupportedText;
            return false;
        }
        return true;
    }

    void deliver(const AVFrame& picture) {
        // NV12 stores one colour sample pair for each 2x2 block, so both sides are rounded down to
        // even: 1279 becomes 1278. A side of 1 becomes 0 and the picture is dropped.
        const int width = picture.width & ~1;
        const int height = picture.height & ~1;
        if (width <= 0 || height <= 0) return;
        // sws_getCachedContext() either returns the old context or frees it and makes another, so
        // ownership is released before the call and the result taken back.
        scaler_.reset(sws_getCachedContext(scaler_.release(), picture.width, picture.height,
                                           AVPixelFormat(picture.format), width, height,
                                           AV_PIX_FMT_NV12, SWS_POINT, nullptr, nullptr, nullptr));
        if (!scaler_) return;
        // Full-size luma plus half as much interleaved colour: 1280x720 needs 921,600 + 460,800 =
        // 1,382,400 bytes, and the colour plane starts at offset 921,600. Both planes have rows of
        // `width` bytes.
        auto bytes =
            std::make_shared<std::vector<std::uint8_t>>(std::size_t(width) * height * 3 / 2);
        std::uint8_t* planes[4] = {bytes->data(), bytes->data() + std::size_t(width) * height,
                                   nullptr, nullptr};
        const int strides[4] = {width, width, 0, 0};
        sws_scale(scaler_.get(), picture.data, picture.linesize, 0, picture.height, planes,
                  strides);
        {
            // Testing `active` and restarting the stall limit share one lock, which is let go
            // before the callback runs so that the callback may take it through stop().
            std::lock_guard guard(state_.lock);
            if (!state_.active) return;
            state_.lastFrame = state_.clock.now();
        }
        const double arrival = toSeconds(state_.clock.now());
        state_.frame(
            CapturedVideoFrame{CapturePixelFormat::nv12, width, height, width, std::move(bytes)},
            arrival);
    }

    LocalCameraReceiver::State& state_;
    SRTSOCKET socket_;
    std::string& failure_;
    AVIOContext* io_ = nullptr;
    CodecContextPtr decoder_;
    ScalerPtr scaler_;
};

}  // namespace

void LocalCameraReceiver::State::run() {
    // The pause follows each attempt, however it ended, so a camera that refuses at once is not
    // called in a tight loop. `finished` is set last, when no callback can follow.
    for (bool first = true; isActive(); first = false) {
        attempt(first);
        rest(LocalCameraReceiver::pause);
    }
    finished = true;
}

void LocalCameraReceiver::State::attempt(bool first) {
    const SRTSOCKET socket = srt_create_socket();
    {
        // Checking `active` and storing the socket under one lock closes the gap with stop():
        // either stop() finds this socket and closes it, or this thread sees the stop and closes
        // it itself.
        std::lock_guard guard(lock);
        if (!active) {
            srt_close(socket);
            return;
        }
        connection = socket;
    }
    // Later attempts stay silent here, so the last failure text remains in view while retrying.
    if (first) report(connectingText);
    std::string failure = disconnectedText;
    const auto address = socketAddress(endpoint.host, endpoint.port);
    bool configured = address.has_value();
    // After the first failure the remaining options are skipped. They have to be set before
    // srt_connect(), because they shape the handshake and the encryption.
    for (const auto& [name, value] : endpoint.srtOptions())
        configured = configured && setOption(socket, name, value);
    const int watch = int(LocalCameraReceiver::watchInterval.count());
    // The receive timeout makes srt_recvmsg() return regularly, which readMessage() relies on for
    // its stall and disconnection checks.
    configured = configured && srt_setsockflag(socket, SRTO_RCVTIMEO, &watch, sizeof watch) == 0;
    if (!configured) {
        failure = LocalCameraFailure::message({SrtConnectFailure::Kind::invalidAddress, 0});
    } else if (srt_connect(socket, reinterpret_cast<const sockaddr*>(&*address),
                           address->ss_family == AF_INET ? sizeof(sockaddr_in)
                                                         : sizeof(sockaddr_in6)) == SRT_ERROR) {
        failure = LocalCameraFailure::message(connectFailure(socket));
    } else if (isActive()) {
        // Restarts the stall limit, so time spent connecting or pausing does not count against the
        // new connection.
        markFrame();
        report(connectedText);
        Reception(*this, socket, failure).run();
    }
    srt_close(socket);
    // Once stop() has been called the failure is its own doing, so nothing is reported.
    if (isActive()) report(failure);
}

LocalCameraReceiver::LocalCameraReceiver(LocalCameraEndpoint endpoint,
                                         LocalCameraFrameHandler frame,
                                         LocalCameraStatusHandler status)
    : state_(std::make_shared<State>()) {
    startSrt();
    state_->endpoint = std::move(endpoint);
    state_->frame = std::move(frame);
    state_->status = std::move(status);
    state_->lastFrame = state_->clock.now();
    // The thread holds its own reference to the State, which keeps the callbacks, the mutex and
    // the endpoint alive until run() returns, even if the receiver is destroyed first. The fields
    // above must be filled before this line.
    std::thread([state = state_] { state->run(); }).detach();
}

LocalCameraReceiver::~LocalCameraReceiver() {
    stop();
}

void LocalCameraReceiver::stop() {
    SRTSOCKET socket = SRT_INVALID_SOCK;
    {
        std::lock_guard guard(state_->lock);
        // Cleared under the lock before the notification, so rest() cannot miss it between its
        // test and its wait.
        state_->active = false;
        socket = state_->connection;
    }
    state_->wake.notify_all();
    // srt_close() may block, so it gets a thread of its own, which needs only the copied socket
    // number.
    if (socket != SRT_INVALID_SOCK) std::thread([socket] { srt_close(socket); }).detach();
}

bool LocalCameraReceiver::finished() const {
    return state_->finished;
}

}  // namespace quelvo
