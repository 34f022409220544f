/*
 * Opens a V4L2 node, lists what it can capture and streams frames from it on a thread of its own.
 * The constructor walks the node's formats, their sizes and their rates into formats_. configure
 * settles the format with the driver and must come before start, which maps and queues the buffers
 * and then launches the thread. That thread polls, copies each good buffer, gives it back and
 * calls the frame handler; a device failure ends it through the interruption handler. Only the
 * destructor joins the thread, after which it unmaps the buffers and closes the node.
 */
#include "platform/V4l2Camera.hpp"

#include <fmt/format.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>

#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

// Sizes offered to a device that states its sizes as a range: the program's own size and the
// capture cards' fixed size.
constexpr std::pair<int, int> sizesTakenFromRanges[] = {{1920, 1080}, {1280, 720}};

// Decides which formats can be used at all: readFormats skips a format that has no match here, and
// configure throws when the driver settles on one.
std::optional<CapturePixelFormat> pixelFormatOf(std::uint32_t fourcc) {
    switch (fourcc) {
        case V4L2_PIX_FMT_MJPEG:
        case V4L2_PIX_FMT_JPEG:
            return CapturePixelFormat::mjpeg;
        case V4L2_PIX_FMT_YUYV:
            return CapturePixelFormat::yuyv;
        case V4L2_PIX_FMT_NV12:
            return CapturePixelFormat::nv12;
        default:
            return std::nullopt;
    }
}

// With a minimum of 64 and a step of 16, 720 fits (656 is 41 steps) but 1080 does not (1016 leaves
// 8).
bool onStep(int value, int minimum, int maximum, int step) {
    if (value < minimum || value > maximum) return false;
    // A step of 0 leaves the whole range open and must be caught before the remainder, which would
    // divide by zero.
    return step <= 0 || (value - minimum) % step == 0;
}

// An interval is seconds per frame, so the rate is its inverse: 1001/30000 gives about 29.97. A
// zero numerator gives 0 instead of a division by zero.
double rateOf(const v4l2_fract& interval) {
    return interval.numerator == 0 ? 0
                                   : static_cast<double>(interval.denominator) / interval.numerator;
}

// Covers the layouts that carry both fields, together or in turn. A node that delivers only top or
// only bottom fields counts as not interlaced, like a progressive one.
bool isInterlacedField(std::uint32_t field) {
    switch (field) {
        case V4L2_FIELD_INTERLACED:
        case V4L2_FIELD_SEQ_TB:
        case V4L2_FIELD_SEQ_BT:
        case V4L2_FIELD_ALTERNATE:
        case V4L2_FIELD_INTERLACED_TB:
        case V4L2_FIELD_INTERLACED_BT:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ENOENT and ENXIO count as disconnected along with ENODEV, because a node that has gone away can
// fail in any of these ways.
std::string describeDeviceError(int error) {
    switch (error) {
        case EBUSY:
            return "Device is in use by another application";
        case EACCES:
        case EPERM:
            return "Permission to use this device was denied";
        case ENODEV:
        case ENOENT:
        case ENXIO:
            return "Disconnected — waiting for selected device";
        default:
            return fmt::format("Device cannot be opened ({})", std::strerror(error));
    }
}

// A constructor that throws never reaches the destructor, so each failed check after the open
// closes fd_ itself.
V4l2Camera::V4l2Camera(V4l2Io& io, const std::string& devnode, std::string name)
    : io_(io), name_(std::move(name)) {
    fd_ = io_.open(devnode);
    if (fd_ < 0) {
        // Kept at once, since later calls may overwrite errno.
        const int error = errno;
        if (error == EACCES || error == EPERM)
            throw CaptureAccessDenied(describeDeviceError(error));
        throw QuelvoError(describeDeviceError(error));
    }
    v4l2_capability capability{};
    if (io_.ioctl(fd_, VIDIOC_QUERYCAP, &capability) < 0) {
        const int error = errno;
        io_.close(fd_);
        throw QuelvoError(describeDeviceError(error));
    }
    // capabilities covers the whole physical device, which may have several nodes; device_caps,
    // where the driver fills it in, covers just the node opened here.
    const std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS)
                                   ? capability.device_caps
                                   : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        io_.close(fd_);
        throw QuelvoError("Device cannot be opened");
    }
    readFormats();
}

V4l2Camera::~V4l2Camera() {
    // The thread sees the flag after its current poll, at most about 100 ms later, or once a
    // running handler returns. The join must come before the buffers are unmapped, as the thread
    // reads from them. A handler must not destroy the camera, because the thread would then join
    // itself.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    releaseBuffers();
    io_.close(fd_);
}

void V4l2Camera::readFormats() {
    for (std::uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver ends the list by refusing the first index past it, so a failure here is the
        // normal way out.
        if (io_.ioctl(fd_, VIDIOC_ENUM_FMT, &description) < 0) break;
        if (auto pixelFormat = pixelFormatOf(description.pixelformat)) {
            readSizes(description.pixelformat, *pixelFormat);
        }
    }
}

void V4l2Camera::readSizes(std::uint32_t fourcc, CapturePixelFormat pixelFormat) {
    for (std::uint32_t index = 0;; ++index) {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = fourcc;
        if (io_.ioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) < 0) break;
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            addFormat(fourcc, pixelFormat, size.discrete.width, size.discrete.height);
            continue;
        }
        // A stepwise or continuous answer describes all sizes in a single entry, hence the break
        // after it. Only the sizes in sizesTakenFromRanges that fit both ranges are added,
        // possibly none.
        const auto& range = size.stepwise;
        for (auto [width, height] : sizesTakenFromRanges) {
            if (onStep(width, range.min_width, range.max_width, range.step_width) &&
                onStep(height, range.min_height, range.max_height, range.step_height)) {
                addFormat(fourcc, pixelFormat, width, height);
            }
        }
        break;
    }
}

void V4l2Camera::addFormat(std::uint32_t fourcc, CapturePixelFormat pixelFormat, int width,
                           int height) {
    formats_.push_back(VideoCaptureFormat{pixelFormat, width, height,
                                          interlaced(fourcc, width, height),
                                          readRates(fourcc, width, height)});
}

// A discrete interval becomes a range with equal ends. A stepwise one from 1/60 to 1/5 of a second
// becomes 5 to 60. The list is empty when the driver names no intervals.
std::vector<VideoFrameRateRange> V4l2Camera::readRates(std::uint32_t fourcc, int width,
                                                       int height) {
    std::vector<VideoFrameRateRange> ranges;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_frmivalenum interval{};
        interval.index = index;
        interval.pixel_format = fourcc;
        interval.width = width;
        interval.height = height;
        if (io_.ioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0) break;
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            const double rate = rateOf(interval.discrete);
            ranges.push_back({rate, rate});
            continue;
        }
        // A longer interval is a lower rate.
        ranges.push_back({rateOf(interval.stepwise.max), rateOf(interval.stepwise.min)});
        break;
    }
    return ranges;
}

// VIDIOC_TRY_FMT negotiates like VIDIOC_S_FMT but leaves the device's settings alone, so it can be
// asked for every size. V4L2_FIELD_ANY lets the driver choose the field order, which is then read
// back; a refusal counts as not interlaced.
bool V4l2Camera::interlaced(std::uint32_t fourcc, int width, int height) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (io_.ioctl(fd_, VIDIOC_TRY_FMT, &format) < 0) return false;
    return isInterlacedField(format.fmt.pix.field);
}

void V4l2Camera::configure(const VideoCaptureFormat& wanted,
                           std::optional<FrameDuration> frameDuration) {
    std::uint32_t fourcc = V4L2_PIX_FMT_YUYV;
    if (wanted.pixelFormat == CapturePixelFormat::mjpeg) fourcc = V4L2_PIX_FMT_MJPEG;
    if (wanted.pixelFormat == CapturePixelFormat::nv12) fourcc = V4L2_PIX_FMT_NV12;
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.width = wanted.width;
    format.fmt.pix.height = wanted.height;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (io_.ioctl(fd_, VIDIOC_S_FMT, &format) < 0) throw QuelvoError(describeDeviceError(errno));
    // The driver answers with what it will really deliver.
    const auto delivered = pixelFormatOf(format.fmt.pix.pixelformat);
    if (!delivered) throw QuelvoError("Capture output unavailable");
    // The driver may have changed size and stride, so frames are labelled with its answer, not
    // with the wish. The streaming thread reads these fields without a lock, so they must not
    // change while it runs.
    activeFormat_ = *delivered;
    activeWidth_ = static_cast<int>(format.fmt.pix.width);
    activeHeight_ = static_cast<int>(format.fmt.pix.height);
    activeStride_ = static_cast<int>(format.fmt.pix.bytesperline);
    if (frameDuration) {
        v4l2_streamparm parameters{};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // A duration is value/timescale seconds, which is already the form V4L2 wants: 1001 over
        // 30000 asks for about 29.97 frames a second.
        parameters.parm.capture.timeperframe.numerator =
            static_cast<std::uint32_t>(frameDuration->value);
        parameters.parm.capture.timeperframe.denominator =
            static_cast<std::uint32_t>(frameDuration->timescale);
        if (io_.ioctl(fd_, VIDIOC_S_PARM, &parameters) < 0) {
            throw QuelvoError(describeDeviceError(errno));
        }
    }
    // Reached only when the driver took both format and interval; start refuses until this has
    // happened once.
    configured_ = true;
}

// On false, the buffers mapped so far stay in buffers_ for releaseBuffers, which start calls.
bool V4l2Camera::mapBuffers() {
    v4l2_requestbuffers request{};
    request.count = bufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant another count than asked and writes it back, so the loop follows
    // request.count. With a single buffer the driver would have none to fill while the other is
    // being copied.
    if (io_.ioctl(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count < 2) return false;
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (io_.ioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) return false;
        void* address = io_.mmap(fd_, buffer.length, buffer.m.offset);
        if (address == MAP_FAILED) return false;
        buffers_.push_back({address, buffer.length});
        // Queued before streaming starts, so that the driver has somewhere to put the first
        // frames.
        if (io_.ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) return false;
    }
    return true;
}

// The order matters: streaming stops first, so the driver no longer fills the memory, then the
// mappings go, and last a request with a count of 0 frees the driver's buffers. A second call
// finds buffers_ empty and does nothing.
void V4l2Camera::releaseBuffers() {
    if (buffers_.empty()) return;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    io_.ioctl(fd_, VIDIOC_STREAMOFF, &type);
    for (const auto& buffer : buffers_) io_.munmap(buffer.address, buffer.length);
    buffers_.clear();
    v4l2_requestbuffers request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    io_.ioctl(fd_, VIDIOC_REQBUFS, &request);
}

bool V4l2Camera::start(VideoFrameHandler onFrame, InterruptionHandler onInterrupted) {
    // Already streaming: the handlers passed now are dropped and the first ones stay in use.
    if (running_) return true;
    // One object streams once. After its loop ends the thread still counts as joinable until the
    // destructor joins it, and assigning over a joinable std::thread would end the program.
    if (!configured_ || thread_.joinable()) return false;
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!mapBuffers() || io_.ioctl(fd_, VIDIOC_STREAMON, &type) < 0) {
        releaseBuffers();
        return false;
    }
    // Set before the thread exists; set afterwards, it could overwrite the false of a thread that
    // had already failed.
    running_ = true;
    thread_ =
        std::thread([this, onFrame = std::move(onFrame), onInterrupted = std::move(onInterrupted)] {
            stream(onFrame, onInterrupted);
        });
    return true;
}

void V4l2Camera::stream(VideoFrameHandler onFrame, InterruptionHandler onInterrupted) {
    constexpr int pollMs = 100;
    while (!stopping_) {
        short events = 0;
        const int ready = io_.poll(fd_, pollMs, events);
        if (ready < 0 && errno == EINTR) continue;
        // A timeout only leads back to the check of stopping_.
        if (ready == 0) continue;
        if (ready < 0) {
            interrupt(onInterrupted, errno);
            break;
        }
        // Any reported event leads to a dequeue, whose errno then decides whether streaming ends.
        if (!takeFrame(onFrame, onInterrupted)) break;
    }
    running_ = false;
}

void V4l2Camera::interrupt(const InterruptionHandler& onInterrupted, int error) {
    // Not running before anyone hears of it, so that a new choice made on the report restarts.
    running_ = false;
    // A device that was unplugged is reported without a message; other errors come with their
    // text.
    if (error == ENODEV) return onInterrupted(std::nullopt);
    onInterrupted(fmt::format("Capture device failed ({})", std::strerror(error)));
}

bool V4l2Camera::takeFrame(const VideoFrameHandler& onFrame,
                           const InterruptionHandler& onInterrupted) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (io_.ioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
        const int error = errno;
        // Nothing to take yet, which is no failure: the fd does not block, so the loop simply
        // polls again.
        if (error == EAGAIN || error == EINTR) return true;
        interrupt(onInterrupted, error);
        return false;
    }
    std::optional<CapturedVideoFrame> frame;
    std::optional<double> captureSeconds;
    // A buffer the driver marked as damaged yields no frame but is still queued again below;
    // otherwise the driver would lose it for good.
    if (buffer.index < buffers_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        const auto& mapped = buffers_[buffer.index];
        // Compressed frames fill only part of a buffer. The cap keeps the copy inside the mapping
        // whatever size the driver reports.
        const std::size_t used = std::min<std::size_t>(buffer.bytesused, mapped.length);
        const auto* begin = static_cast<const std::uint8_t*>(mapped.address);
        frame = CapturedVideoFrame{
            activeFormat_, activeWidth_, activeHeight_, activeStride_,
            std::make_shared<const std::vector<std::uint8_t>>(begin, begin + used)};
        // Only a monotonic stamp is passed on, such as 12 s and 500000 µs as 12.5; with another
        // clock the handler gets no time.
        if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC) {
            captureSeconds = static_cast<double>(buffer.timestamp.tv_sec) +
                             static_cast<double>(buffer.timestamp.tv_usec) / 1e6;
        }
    }
    // Back to the driver before anything else happens with the copy.
    if (io_.ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
        interrupt(onInterrupted, errno);
        return false;
    }
    // Runs on the streaming thread, so a slow handler delays the next dequeue.
    if (frame) onFrame(std::move(*frame), captureSeconds);
    return true;
}

}  // namespace quelvo
