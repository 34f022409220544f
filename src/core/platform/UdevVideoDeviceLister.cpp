/*
 * Lists video4linux nodes with a udev enumeration and watches for their arrival and removal on a
 * separate thread. Both paths turn a udev device into a node through nodeOf, so a listed device
 * and a hot-plug event are identified by the same rule. The watch thread sleeps in poll on two
 * descriptors, the udev monitor and an eventfd that the destructor writes to end it.
 */
#include "platform/UdevVideoDeviceLister.hpp"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace quelvo {
namespace {

std::map<std::string, std::string> propertiesOf(udev_device* device) {
    std::map<std::string, std::string> properties;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
        const char* value = udev_list_entry_get_value(entry);
        properties[udev_list_entry_get_name(entry)] = value ? value : "";
    }
    return properties;
}

std::string text(const char* value) {
    return value ? value : "";
}

// Gives nothing for a device without an identifier or a device file. The udev property
// ID_V4L_PRODUCT, where present, wins over the sysfs name.
std::optional<VideoDeviceNode> nodeOf(udev_device* device) {
    const auto properties = propertiesOf(device);
    auto id =
        videoDeviceIdentifier(properties, text(udev_device_get_sysattr_value(device, "index")));
    const char* devnode = udev_device_get_devnode(device);
    if (!id || !devnode) return std::nullopt;
    std::string name = text(udev_device_get_sysattr_value(device, "name"));
    if (auto product = properties.find("ID_V4L_PRODUCT"); product != properties.end()) {
        name = product->second;
    }
    return VideoDeviceNode{{*id, name}, devnode};
}

class UdevWatch final : public DeviceWatch {
  public:
    // The thread starts only once the monitor, the eventfd and receiving all work; after a failure
    // the object still exists but reports no changes. The "udev" source delivers events after udev
    // has processed its rules, so the properties nodeOf reads are filled in.
    UdevWatch(udev* context, DeviceChangeHandler onChange)
        : monitor_(udev_monitor_new_from_netlink(context, "udev")), wake_(eventfd(0, EFD_CLOEXEC)) {
        if (!monitor_ || wake_ < 0) return;
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr);
        if (udev_monitor_enable_receiving(monitor_) < 0) return;
        thread_ = std::thread([this, onChange = std::move(onChange)] { run(onChange); });
    }

    // The thread must be joined before the descriptors it polls are closed. Since the join waits
    // for a running onChange to return, the handler must not destroy its own watch.
    ~UdevWatch() override {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
            thread_.join();
        }
        if (wake_ >= 0) close(wake_);
        if (monitor_) udev_monitor_unref(monitor_);
    }

  private:
    void run(const DeviceChangeHandler& onChange) {
        pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wake_, POLLIN, 0}};
        while (true) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Checked before the monitor, so a stop wins over device events still queued.
            if (fds[1].revents) return;
            udev_device* device = udev_monitor_receive_device(monitor_);
            if (!device) continue;
            const std::string action = text(udev_device_get_action(device));
            // Other actions, such as "change", are dropped; the flag passed on is true for "add"
            // and false for "remove".
            if (action == "add" || action == "remove") {
                if (auto node = nodeOf(device)) onChange({node->device.id, action == "add"});
            }
            udev_device_unref(device);
        }
    }

    udev_monitor* monitor_;
    int wake_;
    std::thread thread_;
};

}  // namespace

UdevVideoDeviceLister::UdevVideoDeviceLister() : udev_(udev_new()) {}

UdevVideoDeviceLister::~UdevVideoDeviceLister() {
    if (udev_) udev_unref(udev_);
}

std::vector<VideoDeviceNode> UdevVideoDeviceLister::list() {
    std::vector<VideoDeviceNode> nodes;
    if (!udev_) return nodes;
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    udev_enumerate_add_match_subsystem(enumerate, "video4linux");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        // A device can vanish between the scan and this lookup; it is then left out.
        if (!device) continue;
        if (auto node = nodeOf(device)) nodes.push_back(std::move(*node));
        udev_device_unref(device);
    }
    // The entries walked above belong to the enumeration, so it is released only after the loop.
    udev_enumerate_unref(enumerate);
    return nodes;
}

std::unique_ptr<DeviceWatch> UdevVideoDeviceLister::watch(DeviceChangeHandler onChange) {
    // Without a udev context the caller gets a plain DeviceWatch, not a null pointer.
    if (!udev_) return std::make_unique<DeviceWatch>();
    return std::make_unique<UdevWatch>(udev_, std::move(onChange));
}

}  // namespace quelvo
