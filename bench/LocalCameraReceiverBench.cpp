// Glass-to-slot latency of a phone camera over SRT on loopback, and the receiver's CPU per second
// of 720p30 video beside ffmpeg receiving the same stream. The latency sender stamps the host
// clock into each picture as it is made; the receiver reads it back from the decoded frame.
//
//     LocalCameraReceiverBench [seconds]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <srt/srt.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cameras/LocalCameraReceiver.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/SrtCameraSender.hpp"
#include "platform/Clock.hpp"

using namespace quelvo;
using namespace std::chrono_literals;

namespace {

constexpr const char* secret = "00112233445566778899AABBCCDDEEFF";
constexpr int width = 1280;
constexpr int height = 720;
// One block for each bit of the 64-bit time, so the stamp covers the top 80 of the 720 lines.
constexpr int bits = 64;
// Two rows of 32 blocks of 40x40, large enough to come through the encoder unchanged.
constexpr int block = 40;
// 32 blocks of 40 pixels fill the 1280-pixel width exactly; a change to block or width has to keep
// them fitting.
constexpr int perRow = 32;

LocalCameraEndpoint endpointAt(int port) {
    return *LocalCameraEndpoint::make("bench", "Bench", "127.0.0.1", port, secret);
}

// The stamp and the receiver's arrival time are subtracted from each other, so both have to come
// from the same monotonic clock.
std::int64_t monotonicNanoseconds() {
    return SystemMonotonicClock().now().count();
}

void stamp(AVFrame& frame, std::int64_t time) {
    for (int bit = 0; bit < bits; ++bit) {
        const std::uint8_t value = (time >> bit) & 1 ? 235 : 16;
        const int top = (bit / perRow) * block;
        const int left = (bit % perRow) * block;
        for (int y = top; y < top + block; ++y)
            std::fill_n(frame.data[0] + y * frame.linesize[0] + left, block, value);
    }
}

std::int64_t readStamp(const CapturedVideoFrame& frame) {
    std::int64_t time = 0;
    const std::uint8_t* luma = frame.bytes->data();
    for (int bit = 0; bit < bits; ++bit) {
        const int y = (bit / perRow) * block + block / 2;
        const int x = (bit % perRow) * block + block / 2;
        // 128 lies about midway between 16 and 235, so moderate coding error does not flip a bit.
        if (luma[y * frame.stride + x] > 128) time |= std::int64_t(1) << bit;
    }
    return time;
}

// A phone of our own: x264 ultrafast/zerolatency 720p30 in MPEG-TS over an SRT listener, each
// picture stamped with the host clock when it is made.
class StampingSender {
  public:
    explicit StampingSender(int port) : port_(port) {}

    // Blocks in accept until a receiver connects, and the duration counts from after the encoder
    // is set up. SRT must be started before the call.
    void run(std::chrono::seconds duration) {
        const SRTSOCKET listener = srt_create_socket();
        const int live = SRTT_LIVE, keyLength = 16;
        // Set first, because the transmission type resets a group of other options to its
        // defaults.
        srt_setsockflag(listener, SRTO_TRANSTYPE, &live, sizeof live);
        // The passphrase and the 16-byte key length go on the listener before it binds; the
        // accepted socket inherits them.
        srt_setsockflag(listener, SRTO_PASSPHRASE, secret, int(std::strlen(secret)));
        srt_setsockflag(listener, SRTO_PBKEYLEN, &keyLength, sizeof keyLength);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port_));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        srt_bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        srt_listen(listener, 1);
        socket_ = srt_accept(listener, nullptr, nullptr);
        // One caller is all this sender serves. The accepted socket lives on without its listener.
        srt_close(listener);
        if (socket_ == SRT_INVALID_SOCK) return;

        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        AVCodecContext* encoder = avcodec_alloc_context3(codec);
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = {1, 30};
        encoder->framerate = {30, 1};
        encoder->gop_size = 30;
        // Without B-frames no picture waits for a later one, so reordering adds nothing to the
        // latency.
        encoder->max_b_frames = 0;
        av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
        av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
        avcodec_open2(encoder, codec, nullptr);

        AVFormatContext* output = nullptr;
        avformat_alloc_output_context2(&output, nullptr, "mpegts", nullptr);
        // 1316 bytes are seven 188-byte transport stream packets, the usual SRT live payload, so a
        // full buffer leaves as one message.
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(1316));
        output->pb =
            avio_alloc_context(buffer, 1316, 1, this, nullptr, &StampingSender::write, nullptr);
        AVStream* stream = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(stream->codecpar, encoder);
        stream->time_base = encoder->time_base;
        if (avformat_write_header(output, nullptr) < 0) return;

        AVFrame* picture = av_frame_alloc();
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = width;
        picture->height = height;
        av_frame_get_buffer(picture, 0);
        AVPacket* packet = av_packet_alloc();
        const auto start = std::chrono::steady_clock::now();
        for (std::int64_t index = 0; std::chrono::steady_clock::now() - start < duration; ++index) {
            std::this_thread::sleep_until(start + index * 1s / 30);
            // The encoder may still hold a reference to the last picture's buffer; drawing into it
            // directly could change what is being encoded.
            av_frame_make_writable(picture);
            // A gradient from 16 to 215 that shifts with the index, so successive pictures differ.
            // It covers the whole luma plane and therefore has to come before the stamp.
            for (int y = 0; y < height; ++y)
                std::fill_n(picture->data[0] + y * picture->linesize[0], width,
                            std::uint8_t(16 + (index + y) % 200));
            // 128 is neutral chroma, which leaves the picture grey.
            for (int plane = 1; plane < 3; ++plane)
                for (int y = 0; y < height / 2; ++y)
                    std::fill_n(picture->data[plane] + y * picture->linesize[plane], width / 2,
                                128);
            // Stamped after the fill and just before encoding, so the time spent drawing is not
            // part of the latency.
            stamp(*picture, monotonicNanoseconds());
            picture->pts = index;
            avcodec_send_frame(encoder, picture);
            while (avcodec_receive_packet(encoder, packet) == 0) {
                // Writing the header may change the stream's time base. MPEG-TS uses 1/90000,
                // where one step of 1/30 s becomes 3000 ticks.
                av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
                packet->stream_index = 0;
                av_write_frame(output, packet);
            }
            // Pushes out the partly filled buffer now; otherwise the end of this picture would
            // wait for the next one and lengthen its latency.
            avio_flush(output->pb);
        }
        av_packet_free(&packet);
        av_frame_free(&picture);
        // Freed through the context because libavformat may have replaced the buffer allocated
        // above.
        av_freep(&output->pb->buffer);
        avio_context_free(&output->pb);
        avformat_free_context(output);
        avcodec_free_context(&encoder);
        srt_close(socket_);
    }

  private:
    // Gives each muxer write to SRT as one message. It reports the full size whatever the send
    // returns, so the loop runs to its end even if the receiver has gone.
    static int write(void* opaque, std::uint8_t* data, int size) {
        auto* self = static_cast<StampingSender*>(opaque);
        srt_sendmsg(self->socket_, reinterpret_cast<const char*>(data), size, -1, 1);
        return size;
    }

    int port_;
    SRTSOCKET socket_ = SRT_INVALID_SOCK;
};

// Takes index fraction * count, rounded down and held to the last element: 60 values at 1.0 give
// index 59, the worst. An empty list gives 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// Runs the sender on its own thread while the receiver's callback collects latencies under the
// lock. The join returns only after a receiver has connected, since the sender waits for one.
void measureLatency(std::chrono::seconds duration) {
    const int port = peers::SrtCameraSender::freePort();
    StampingSender sender(port);
    std::thread sending([&] { sender.run(duration); });
    std::mutex lock;
    std::vector<std::pair<double, double>> arrivals;  // arrival, latency in milliseconds
    LocalCameraReceiver receiver(
        endpointAt(port),
        [&](CapturedVideoFrame frame, double arrival) {
            // Arrival is in seconds and the stamp in nanoseconds: an arrival of 5.18 s and a stamp
            // of 5,000,000,000 ns give 180 ms.
            const double milliseconds = (arrival * 1e9 - double(readStamp(frame))) / 1e6;
            std::lock_guard guard(lock);
            arrivals.emplace_back(arrival, milliseconds);
        },
        [](bool, std::string) {});
    // The sender finishes before the receiver stops, so the receiver keeps reading for as long as
    // pictures are sent.
    sending.join();
    receiver.stop();
    std::lock_guard guard(lock);
    // The first two seconds hold the connection's start, which the steady figures leave out.
    std::vector<double> start, steady;
    // With a first arrival at 10.0 s, frames before 12.0 s go to the start. With no arrivals the
    // body does not run, so front() is not called on an empty list.
    for (const auto& [arrival, milliseconds] : arrivals)
        (arrival < arrivals.front().first + 2.0 ? start : steady).push_back(milliseconds);
    std::printf(
        "glass to slot over %lld s: %zu frames after a 2-s start, median %.1f ms, p99 "
        "%.1f ms; start: %zu frames, worst %.1f ms (SRT latency setting 160 ms)\n",
        static_cast<long long>(duration.count()), steady.size(), percentile(steady, 0.5),
        percentile(steady, 0.99), start.size(), percentile(start, 1.0));
}

// Reads a running child's CPU time from /proc, since getrusage counts children only once they have
// been waited for. The process must still exist.
double childCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The process name in field 2 may itself hold spaces or brackets, so counting starts after the
    // last closing bracket, at field 3.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        // Fields 14 and 15 are user and system time in clock ticks: 250 and 50 at 100 ticks a
        // second make 3 s.
        if (index == 14 || index == 15) ticks += std::stod(field);
        if (index == 15) break;
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Measures the two receivers in separate scopes, so the first sender and receiver are gone before
// ffmpeg starts.
void measureCpu(std::chrono::seconds duration) {
    double ours = 0;
    std::size_t frames = 0;
    {
        const int port = peers::SrtCameraSender::freePort();
        peers::SrtCameraSender sender(port, secret);
        std::atomic<std::size_t> count{0};
        LocalCameraReceiver receiver(
            endpointAt(port), [&](CapturedVideoFrame, double) { ++count; },
            [](bool, std::string) {});
        while (count == 0) std::this_thread::sleep_for(10ms);
        // Both baselines are taken after the first frame has arrived, which keeps connection
        // set-up out of the CPU time and the frame count.
        const double before = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
        const std::size_t first = count;
        std::this_thread::sleep_for(duration);
        ours = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - before;
        frames = count - first;
        receiver.stop();
    }
    double theirs = 0;
    {
        const int port = peers::SrtCameraSender::freePort();
        peers::SrtCameraSender sender(port, secret);
        peers::ChildProcess ffmpeg({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                    "-i",
                                    "srt://127.0.0.1:" + std::to_string(port) +
                                        "?mode=caller&pbkeylen=16&passphrase=" + secret,
                                    "-f", "null", "-"});
        // No callback tells when ffmpeg has its first frame, so a fixed wait covers its start-up.
        std::this_thread::sleep_for(3s);
        const double before = childCpuSeconds(ffmpeg.pid());
        std::this_thread::sleep_for(duration);
        theirs = childCpuSeconds(ffmpeg.pid()) - before;
    }
    const double seconds = double(duration.count());
    std::printf(
        "720p30 receiving: ours %.3f CPU s per s (%zu frames to NV12), ffmpeg to null "
        "%.3f CPU s per s\n",
        ours / seconds, frames, theirs / seconds);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be a positive whole number, since the CPU totals are divided by it; atoi turns other
    // text into 0. The duration is spent three times, so 60 means a little over three minutes.
    const std::chrono::seconds duration(argc > 1 ? std::atoi(argv[1]) : 60);
    // Must come before the first SRT call, as the sender here uses the library directly.
    srt_startup();
    measureLatency(duration);
    measureCpu(duration);
    return 0;
}
