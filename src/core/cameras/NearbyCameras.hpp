#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <sigc++/signal.h>

#include "base/LinuxPlaces.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// The phone cameras that advertise the pairing service on the local network, while the nearby
// cameras sheet is open: each checked for the pairing version and resolved to a numeric IPv4
// address on a local subnet, with one status line for the operator. Discovery runs on Avahi's
// own thread; every event is handed to `main`, where the list and the line change.
class NearbyCameras {
  public:
    struct Camera {
        std::string id;  // the advertised instance name: the phone app's session
        std::string name;
        std::string host;
        std::int64_t port = 0;

        friend bool operator==(const Camera&, const Camera&) = default;
    };

    // One advertisement: Avahi reports a phone once per interface and protocol.
    struct Instance {
        int interface = 0;
        int protocol = 0;
        std::string name;

        friend auto operator<=>(const Instance&, const Instance&) = default;
    };

    // What a resolution gave: one address of any family, the port, and the TXT strings (none
    // when the record holds nothing yet).
    struct Resolution {
        std::string address;
        bool ipv4 = false;
        std::int64_t port = 0;
        std::optional<std::vector<std::string>> txt;
    };

    static constexpr const char* serviceType = "_kq-camera._tcp";
    static constexpr const char* domain = "local";
    static constexpr Nanoseconds resolveTimeLimit = std::chrono::seconds(5);
    static constexpr std::size_t longestName = 80;

    static constexpr const char* searching = "Searching… Open Local Quelvo Camera on your phone.";
    static constexpr const char* found = "Camera found — resolving its address…";
    static constexpr const char* waitingForDescriptor = "Camera found — waiting for its descriptor";
    static inline const std::string updatePhoneApp =
        "Camera found — update the phone app to approve " + linuxPlaces::thisComputer + ".";
    static constexpr const char* needsIPv4 =
        "Camera found, but this preview requires an IPv4 Wi-Fi network.";
    static inline const std::string listed =
        "Choose a phone. Approve " + linuxPlaces::thisComputer + " on the phone the first time.";
    static constexpr const char* lookupFailed =
        "Camera found, but address lookup failed. Check that both devices use the same Wi-Fi.";
    // Discovery here needs the Avahi daemon, not a privacy setting.
    static constexpr const char* searchFailed =
        "Discovery unavailable. Start the Avahi daemon (avahi-daemon) to find cameras on the local "
        "network.";

    explicit NearbyCameras(Executor& main);
    ~NearbyCameras();
    NearbyCameras(const NearbyCameras&) = delete;
    NearbyCameras& operator=(const NearbyCameras&) = delete;

    const std::vector<Camera>& cameras() const { return cameras_; }
    const std::string& message() const { return message_; }
    // After every change of the list or the line.
    sigc::signal<void()>& changed() { return changed_; }

    // Searches again; the list and the line stay as they are.
    void start();
    // Ends the search and every resolution; the list and the line stay as they are.
    void stop();

    // The display name of a TXT record's "name" value: valid UTF-8 cut to 80 characters, else
    // "Local camera".
    static std::string displayName(const std::optional<std::string>& value);
    // Whether the TXT strings carry exactly version "2" and media "video", byte for byte.
    static bool speaksThisVersion(const std::vector<std::string>& txt);
    // The value of `key` in the TXT strings; a key without "=" has none.
    static std::optional<std::string> txtValue(const std::vector<std::string>& txt,
                                               const std::string& key);

  private:
    class Browsing;
    struct Kept {
        std::optional<Resolution> resolution;
        TimerHandle timeLimit;
        // The TXT records that the record browser reports present, oldest first: a changed
        // record can be heard before or after the old one, which goes a moment later.
        std::vector<std::vector<std::string>> txtRecords;
    };

    void serviceFound(const Instance& instance);
    void serviceRemoved(const Instance& instance);
    void resolved(const Instance& instance, Resolution resolution);
    void resolveFailed(const Instance& instance);
    void txtChanged(const Instance& instance, std::vector<std::string> txt, bool present);
    void evaluate(const Instance& instance, const Resolution& resolution);
    void show(std::string message);
    bool listsName(const std::string& name) const;

    Executor& main_;
    std::vector<Camera> cameras_;
    std::string message_ = searching;
    std::map<Instance, Kept> services_;
    std::shared_ptr<Browsing> browsing_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<NearbyCameras*> alive_;
    sigc::signal<void()> changed_;
};

}  // namespace quelvo
