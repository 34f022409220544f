#pragma once

#include <linux/videodev2.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/V4l2Io.hpp"
#include "platform/V4l2VideoDirectory.hpp"

namespace quelvo {

// Stands in for V4L2 drivers: each node answers the enumeration ioctls from a format table
// recorded from a real device (tests/fixtures/v4l2), and streams the frames the test pushes
// through mmap buffers the way the kernel does.
class RecordedV4l2Io final : public V4l2Io {
  public:
    void addDevice(const std::string& devnode, const std::string& fixture);

    // A frame the driver fills into the next queued buffer; no timestamp means the driver's
    // timestamps are of unknown origin.
    void pushFrame(const std::string& devnode, std::vector<std::uint8_t> bytes,
                   std::optional<double> monotonicSeconds);
    // The next call of `request` on this node fails with `error`.
    void failNext(const std::string& devnode, unsigned long request, int error);
    void unplug(const std::string& devnode);
    void replug(const std::string& devnode);

    struct Applied {
        std::uint32_t fourcc = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::optional<v4l2_fract> interval;
    };
    Applied applied(const std::string& devnode);
    int queuedBuffers(const std::string& devnode);
    int openHandles(const std::string& devnode);

    int open(const std::string& devnode) override;
    void close(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void* mmap(int fd, std::size_t length, off_t offset) override;
    void munmap(void* address, std::size_t length) override;
    int poll(int fd, int timeoutMs, short& events) override;

  private:
    struct PendingFrame {
        std::vector<std::uint8_t> bytes;
        std::optional<double> time;
    };
    struct Node {
        nlohmann::json table;
        bool present = true;
        int handles = 0;
        Applied applied;
        std::uint32_t bytesPerLine = 0;
        std::uint32_t imageSize = 0;
        std::vector<std::vector<std::uint8_t>> buffers;
        std::vector<bool> queued;
        bool streaming = false;
        std::deque<PendingFrame> pending;
        std::map<unsigned long, int> failures;
        std::uint32_t sequence = 0;
    };

    int handle(Node& node, unsigned long request, void* argument);
    const nlohmann::json* format(Node& node, std::uint32_t fourcc);
    const nlohmann::json* size(Node& node, std::uint32_t fourcc, std::uint32_t width,
                               std::uint32_t height);
    int dequeue(Node& node, v4l2_buffer& buffer);
    bool frameReady(const Node& node) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Node> nodes_;
    std::map<int, std::string> handles_;
    int nextHandle_ = 100;
};

// Present nodes as the test plugs and unplugs them; tells the capture about each change.
class FixtureLister final : public VideoDeviceLister {
  public:
    explicit FixtureLister(RecordedV4l2Io& io) : io_(io) {}

    void plug(const VideoDeviceNode& node);
    void unplug(const std::string& id);

    std::vector<VideoDeviceNode> list() override;
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler onChange) override;

  private:
    RecordedV4l2Io& io_;
    std::mutex mutex_;
    std::vector<VideoDeviceNode> nodes_;
    std::map<std::uint64_t, DeviceChangeHandler> watchers_;
    std::uint64_t lastWatcher_ = 0;
};

std::uint32_t fourccOf(const std::string& text);

}  // namespace quelvo
