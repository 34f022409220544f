/*
 * Answers V4L2 calls from JSON tables and memory instead of a driver. addDevice loads a node's
 * table, and open hands out numbers by which ioctl, mmap and poll find that node again. Frames
 * pushed by a test wait in the node until it streams and has a queued buffer; poll then reports
 * them and dequeue copies one into the buffer. One mutex guards this state, and a condition
 * variable wakes poll when it changes. FixtureLister keeps the list of plugged devices, passes
 * plugging on to the same nodes and tells its watchers.
 */
#include "peers/RecordedV4l2Io.hpp"

#include <poll.h>
#include <sys/mman.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>

namespace quelvo {
namespace {

// Spacing of the offsets that stand for buffers: VIDIOC_QUERYBUF gives buffer 2 the offset
// 0x200000, and mmap divides it back to 2.
constexpr off_t bufferOffsetStep = 0x100000;

// Reads "1/30" as numerator 1 and denominator 30; text that is no number makes stoul throw.
v4l2_fract fraction(const std::string& text) {
    const auto slash = text.find('/');
    return v4l2_fract{static_cast<std::uint32_t>(std::stoul(text.substr(0, slash))),
                      static_cast<std::uint32_t>(std::stoul(text.substr(slash + 1)))};
}

// An entry is either a stepwise range, whose two ends both count as matches, or one exact size.
bool sizeMatches(const nlohmann::json& entry, std::uint32_t width, std::uint32_t height) {
    if (entry.contains("stepwise")) {
        const auto& s = entry["stepwise"];
        return width >= s["min_width"] && width <= s["max_width"] && height >= s["min_height"] &&
               height <= s["max_height"];
    }
    return entry["width"] == width && entry["height"] == height;
}

// Copies at most N - 1 characters and leaves the last byte as the caller set it, so a text that
// fills the field ends properly only in a zeroed structure.
template <std::size_t N>
void copyText(std::uint8_t (&destination)[N], const std::string& text) {
    std::strncpy(reinterpret_cast<char*>(destination), text.c_str(), N - 1);
}

}  // namespace

// Packs the first four characters with the first in the lowest byte: "YUYV" becomes 0x56595559.
std::uint32_t fourccOf(const std::string& text) {
    return v4l2_fourcc(text[0], text[1], text[2], text[3]);
}

void RecordedV4l2Io::addDevice(const std::string& devnode, const std::string& fixture) {
    std::ifstream file(std::string(QUELVO_FIXTURES_DIR) + "/v4l2/" + fixture + ".json");
    std::lock_guard lock(mutex_);
    // A new devnode gets its node here; for a known one only the table is replaced. The other
    // calls that name a devnode use at, which throws if this has not run first.
    nodes_[devnode].table = nlohmann::json::parse(file);
}

void RecordedV4l2Io::pushFrame(const std::string& devnode, std::vector<std::uint8_t> bytes,
                               std::optional<double> monotonicSeconds) {
    {
        std::lock_guard lock(mutex_);
        nodes_.at(devnode).pending.push_back({std::move(bytes), monotonicSeconds});
    }
    // Notified after the lock is released, so a woken poll can take the mutex at once.
    changed_.notify_all();
}

void RecordedV4l2Io::failNext(const std::string& devnode, unsigned long request, int error) {
    std::lock_guard lock(mutex_);
    // Works once: the next such request fails with this error and removes the entry. Request 0
    // stands for open, which has no ioctl number.
    nodes_.at(devnode).failures[request] = error;
}

void RecordedV4l2Io::unplug(const std::string& devnode) {
    {
        std::lock_guard lock(mutex_);
        // Open handles stay known, so their users see the loss as a real one: poll reports POLLERR
        // and most ioctls fail with ENODEV.
        nodes_.at(devnode).present = false;
    }
    changed_.notify_all();
}

void RecordedV4l2Io::replug(const std::string& devnode) {
    std::lock_guard lock(mutex_);
    // Streaming stops and undelivered frames are dropped, while the buffers, their queued flags
    // and the applied format stay until the client sets them again.
    Node& node = nodes_.at(devnode);
    node.present = true;
    node.streaming = false;
    node.pending.clear();
}

RecordedV4l2Io::Applied RecordedV4l2Io::applied(const std::string& devnode) {
    std::lock_guard lock(mutex_);
    return nodes_.at(devnode).applied;
}

int RecordedV4l2Io::queuedBuffers(const std::string& devnode) {
    std::lock_guard lock(mutex_);
    int count = 0;
    for (bool queued : nodes_.at(devnode).queued) count += queued ? 1 : 0;
    return count;
}

int RecordedV4l2Io::openHandles(const std::string& devnode) {
    std::lock_guard lock(mutex_);
    return nodes_.at(devnode).handles;
}

int RecordedV4l2Io::open(const std::string& devnode) {
    std::lock_guard lock(mutex_);
    auto found = nodes_.find(devnode);
    if (found == nodes_.end()) {
        errno = ENOENT;
        return -1;
    }
    Node& node = found->second;
    if (!node.present) {
        errno = ENODEV;
        return -1;
    }
    // Checked after presence, so a failure set for open waits while the device is unplugged.
    if (auto failure = node.failures.find(0); failure != node.failures.end()) {
        errno = failure->second;
        node.failures.erase(failure);
        return -1;
    }
    ++node.handles;
    handles_[nextHandle_] = devnode;
    // The number only goes up, so a handle that was closed is not mistaken for a later one.
    return nextHandle_++;
}

void RecordedV4l2Io::close(int fd) {
    std::lock_guard lock(mutex_);
    auto found = handles_.find(fd);
    // Closing an unknown or already closed handle does nothing, which keeps the node's count
    // right.
    if (found == handles_.end()) return;
    --nodes_.at(found->second).handles;
    handles_.erase(found);
}

int RecordedV4l2Io::ioctl(int fd, unsigned long request, void* argument) {
    std::lock_guard lock(mutex_);
    auto found = handles_.find(fd);
    if (found == handles_.end()) {
        errno = EBADF;
        return -1;
    }
    Node& node = nodes_.at(found->second);
    // Comes before the presence check, so a chosen error wins even on an unplugged device.
    if (auto failure = node.failures.find(request); failure != node.failures.end()) {
        errno = failure->second;
        node.failures.erase(failure);
        return -1;
    }
    // These two still work after unplugging, so that a client can stop its stream and give up its
    // buffers in the usual order.
    if (!node.present && request != VIDIOC_STREAMOFF && request != VIDIOC_REQBUFS) {
        errno = ENODEV;
        return -1;
    }
    const int result = handle(node, request, argument);
    // A queued buffer or a started stream may have made a pending frame deliverable, so waiting
    // polls must look again.
    if (result == 0) changed_.notify_all();
    return result;
}

const nlohmann::json* RecordedV4l2Io::format(Node& node, std::uint32_t fourcc) {
    for (const auto& entry : node.table["formats"]) {
        if (fourccOf(entry["fourcc"]) == fourcc) return &entry;
    }
    return nullptr;
}

// Gives the first recorded size that fits, or null when the format or the size is not in the
// table.
const nlohmann::json* RecordedV4l2Io::size(Node& node, std::uint32_t fourcc, std::uint32_t width,
                                           std::uint32_t height) {
    const auto* entry = format(node, fourcc);
    if (!entry) return nullptr;
    for (const auto& candidate : (*entry)["sizes"]) {
        if (sizeMatches(candidate, width, height)) return &candidate;
    }
    return nullptr;
}

// Runs with the mutex held by ioctl, so nothing in here may lock it again. As with the system
// call, the result is 0, or -1 with errno set.
int RecordedV4l2Io::handle(Node& node, unsigned long request, void* argument) {
    auto fail = [](int error) {
        errno = error;
        return -1;
    };
    switch (request) {
        case VIDIOC_QUERYCAP: {
            auto& capability = *static_cast<v4l2_capability*>(argument);
            copyText(capability.driver, node.table["driver"]);
            copyText(capability.card, node.table["card"]);
            capability.device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
            // V4L2_CAP_DEVICE_CAPS tells the client that device_caps is filled in.
            capability.capabilities = capability.device_caps | V4L2_CAP_DEVICE_CAPS;
            return 0;
        }
        case VIDIOC_ENUM_FMT: {
            auto& description = *static_cast<v4l2_fmtdesc*>(argument);
            const auto& formats = node.table["formats"];
            // EINVAL past the last entry is how a V4L2 client learns that an enumeration is over.
            if (description.index >= formats.size()) return fail(EINVAL);
            description.pixelformat = fourccOf(formats[description.index]["fourcc"]);
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto& size = *static_cast<v4l2_frmsizeenum*>(argument);
            const auto* entry = format(node, size.pixel_format);
            if (!entry || size.index >= (*entry)["sizes"].size()) return fail(EINVAL);
            const auto& row = (*entry)["sizes"][size.index];
            if (row.contains("stepwise")) {
                // A stepwise range is one answer for all sizes, so it exists at index 0 only.
                if (size.index > 0) return fail(EINVAL);
                const auto& s = row["stepwise"];
                size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
                size.stepwise = {s["min_width"],  s["max_width"],  s["step_width"],
                                 s["min_height"], s["max_height"], s["step_height"]};
            } else {
                size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
                size.discrete = {row["width"], row["height"]};
            }
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto& interval = *static_cast<v4l2_frmivalenum*>(argument);
            const auto* row = size(node, interval.pixel_format, interval.width, interval.height);
            if (!row) return fail(EINVAL);
            const auto& intervals = (*row)["intervals"];
            // The table holds an object for a range of intervals and an array for a list of single
            // ones.
            if (intervals.is_object()) {
                if (interval.index > 0) return fail(EINVAL);
                interval.type = V4L2_FRMIVAL_TYPE_STEPWISE;
                interval.stepwise = {fraction(intervals["min"]), fraction(intervals["max"]),
                                     fraction(intervals["step"])};
                return 0;
            }
            if (interval.index >= intervals.size()) return fail(EINVAL);
            interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
            interval.discrete = fraction(intervals[interval.index]);
            return 0;
        }
        case VIDIOC_TRY_FMT:
        case VIDIOC_S_FMT: {
            auto& pix = static_cast<v4l2_format*>(argument)->fmt.pix;
            const auto* row = size(node, pix.pixelformat, pix.width, pix.height);
            // A size that is not recorded is refused, not changed to a near one.
            if (!row) return fail(EINVAL);
            pix.field =
                row->value("field", "") == "interlaced" ? V4L2_FIELD_INTERLACED : V4L2_FIELD_NONE;
            const bool mjpeg = pix.pixelformat == V4L2_PIX_FMT_MJPEG;
            const bool nv12 = pix.pixelformat == V4L2_PIX_FMT_NV12;
            // At 1280×720, NV12 has lines of 1280 bytes and an image of 1382400, while two bytes
            // per pixel give 2560 and 1843200. MJPEG has no line length; its size is the room for
            // one compressed frame.
            pix.bytesperline = mjpeg ? 0 : (nv12 ? pix.width : pix.width * 2);
            pix.sizeimage = nv12 ? pix.width * pix.height * 3 / 2 : pix.width * pix.height * 2;
            if (request == VIDIOC_TRY_FMT) return 0;
            // Buffers were sized for the old format, so they must be released with a count of 0
            // before a new one is set.
            if (node.streaming || !node.buffers.empty()) return fail(EBUSY);
            // Clears the interval, so VIDIOC_S_PARM has to follow VIDIOC_S_FMT for its value to
            // show in applied.
            node.applied = {pix.pixelformat, pix.width, pix.height, std::nullopt};
            node.bytesPerLine = pix.bytesperline;
            node.imageSize = pix.sizeimage;
            return 0;
        }
        case VIDIOC_S_PARM: {
            node.applied.interval =
                static_cast<v4l2_streamparm*>(argument)->parm.capture.timeperframe;
            return 0;
        }
        case VIDIOC_REQBUFS: {
            auto& request = *static_cast<v4l2_requestbuffers*>(argument);
            // A count of 0 frees the buffers and is accepted even while streaming.
            if (node.streaming && request.count > 0) return fail(EBUSY);
            // Sized by the last VIDIOC_S_FMT, which must come first. Pointers that mmap gave out
            // into the former buffers end here.
            node.buffers.assign(request.count, std::vector<std::uint8_t>(node.imageSize));
            node.queued.assign(request.count, false);
            return 0;
        }
        case VIDIOC_QUERYBUF: {
            auto& buffer = *static_cast<v4l2_buffer*>(argument);
            if (buffer.index >= node.buffers.size()) return fail(EINVAL);
            buffer.length = node.imageSize;
            buffer.m.offset = static_cast<std::uint32_t>(buffer.index * bufferOffsetStep);
            return 0;
        }
        case VIDIOC_QBUF: {
            auto& buffer = *static_cast<v4l2_buffer*>(argument);
            // A buffer already queued belongs to the device until it is dequeued or the stream
            // stops.
            if (buffer.index >= node.buffers.size() || node.queued[buffer.index]) {
                return fail(EINVAL);
            }
            node.queued[buffer.index] = true;
            return 0;
        }
        case VIDIOC_DQBUF:
            return dequeue(node, *static_cast<v4l2_buffer*>(argument));
        case VIDIOC_STREAMON:
            node.streaming = true;
            return 0;
        case VIDIOC_STREAMOFF:
            node.streaming = false;
            // Hands the buffers back to the client, which must queue them again before frames
            // flow. Pending frames are kept.
            node.queued.assign(node.queued.size(), false);
            return 0;
        default:
            return fail(ENOTTY);
    }
}

// Both poll and dequeue ask this, so a dequeue after POLLIN succeeds unless something changed in
// between.
bool RecordedV4l2Io::frameReady(const Node& node) const {
    if (!node.streaming || node.pending.empty()) return false;
    for (bool queued : node.queued) {
        if (queued) return true;
    }
    return false;
}

int RecordedV4l2Io::dequeue(Node& node, v4l2_buffer& buffer) {
    // Does not wait, like a device opened non-blocking: the client polls first or tries again.
    if (!frameReady(node)) {
        errno = EAGAIN;
        return -1;
    }
    // The search ends because frameReady found a queued buffer. It takes the lowest index,
    // whatever order the buffers were queued in.
    std::uint32_t index = 0;
    while (!node.queued[index]) ++index;
    PendingFrame frame = std::move(node.pending.front());
    node.pending.pop_front();
    auto& memory = node.buffers[index];
    // A frame longer than the buffer is cut; after a shorter one old bytes remain, so readers must
    // go by bytesused.
    const std::size_t used = std::min(memory.size(), frame.bytes.size());
    std::memcpy(memory.data(), frame.bytes.data(), used);
    node.queued[index] = false;
    buffer.index = index;
    buffer.bytesused = static_cast<std::uint32_t>(used);
    buffer.sequence = node.sequence++;
    buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_UNKNOWN;
    if (frame.time) {
        buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        // A time of 12.25 becomes 12 seconds and 250000 microseconds.
        const double whole = std::floor(*frame.time);
        buffer.timestamp.tv_sec = static_cast<time_t>(whole);
        buffer.timestamp.tv_usec =
            static_cast<suseconds_t>(std::llround((*frame.time - whole) * 1e6));
    }
    return 0;
}

// Maps nothing: the pointer leads into the node's own vector and stays good until VIDIOC_REQBUFS
// replaces the buffers.
void* RecordedV4l2Io::mmap(int fd, std::size_t length, off_t offset) {
    std::lock_guard lock(mutex_);
    auto found = handles_.find(fd);
    if (found == handles_.end()) return MAP_FAILED;
    Node& node = nodes_.at(found->second);
    const auto index = static_cast<std::size_t>(offset / bufferOffsetStep);
    if (index >= node.buffers.size() || length > node.buffers[index].size()) return MAP_FAILED;
    return node.buffers[index].data();
}

// Nothing to release, as the memory belongs to the node's buffers.
void RecordedV4l2Io::munmap(void*, std::size_t) {}

int RecordedV4l2Io::poll(int fd, int timeoutMs, short& events) {
    std::unique_lock lock(mutex_);
    auto found = handles_.find(fd);
    if (found == handles_.end()) {
        events = POLLNVAL;
        return 1;
    }
    Node& node = nodes_.at(found->second);
    // The wait gives up the mutex, which lets pushFrame, unplug and ioctl change the node
    // meanwhile.
    const bool ready = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [&] { return !node.present || frameReady(node); });
    // A missing device wins over a ready frame. On a timeout events is 0 and so is the result.
    events = !node.present ? POLLERR : (ready ? POLLIN : 0);
    return events ? 1 : 0;
}

void FixtureLister::plug(const VideoDeviceNode& node) {
    // Handlers are copied under the lock and called after it, so they may call list or watch
    // without a deadlock.
    std::vector<DeviceChangeHandler> watchers;
    {
        std::lock_guard lock(mutex_);
        nodes_.push_back(node);
        for (auto& [id, watcher] : watchers_) watchers.push_back(watcher);
    }
    // Throws unless addDevice has given this devnode a table.
    io_.replug(node.devnode);
    for (auto& watcher : watchers) watcher({node.device.id, true});
}

void FixtureLister::unplug(const std::string& id) {
    std::vector<DeviceChangeHandler> watchers;
    {
        std::lock_guard lock(mutex_);
        for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
            if (it->device.id != id) continue;
            // Takes the other object's mutex while holding this one; that is free of deadlock as
            // long as RecordedV4l2Io does not call back into the lister.
            io_.unplug(it->devnode);
            nodes_.erase(it);
            // Erasing made the iterator invalid, so the loop must end here.
            break;
        }
        for (auto& [watchId, watcher] : watchers_) watchers.push_back(watcher);
    }
    for (auto& watcher : watchers) watcher({id, false});
}

std::vector<VideoDeviceNode> FixtureLister::list() {
    std::lock_guard lock(mutex_);
    return nodes_;
}

namespace {

// Ties a subscription to an object's life: destroying it runs the removal.
class ListerWatch final : public DeviceWatch {
  public:
    explicit ListerWatch(std::function<void()> remove) : remove_(std::move(remove)) {}
    ~ListerWatch() override { remove_(); }

  private:
    std::function<void()> remove_;
};

}  // namespace

std::unique_ptr<DeviceWatch> FixtureLister::watch(DeviceChangeHandler onChange) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = ++lastWatcher_;
    watchers_.emplace(id, std::move(onChange));
    // The removal uses this lister, which must therefore outlive the watches it gives out.
    return std::make_unique<ListerWatch>([this, id] {
        std::lock_guard lock(mutex_);
        watchers_.erase(id);
    });
}

}  // namespace quelvo
