/*
 * Searches the local network for camera services through Avahi and keeps a list of usable cameras
 * with a status message. Browsing works on Avahi's thread and posts what it sees to the main
 * executor, where the methods of NearbyCameras update the services and cameras. A found service is
 * resolved under a time limit, then evaluate() lists it, waits for its TXT record or shows why it
 * cannot be used. stop() raises a generation number, and events that carry an older one are
 * discarded.
 */
#include "cameras/NearbyCameras.hpp"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/defs.h>
#include <avahi-common/domain.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "base/Text.hpp"
#include "cameras/LocalNetworkAddress.hpp"

namespace quelvo {

namespace {

constexpr const char* fallbackName = "Local camera";

// A record that holds only empty strings carries no descriptor yet.
std::optional<std::vector<std::string>> descriptorOf(std::vector<std::string> strings) {
    // This also holds for a record with no strings at all, which therefore gives no descriptor
    // either.
    const bool empty = std::all_of(strings.begin(), strings.end(),
                                   [](const std::string& entry) { return entry.empty(); });
    if (empty) return std::nullopt;
    return strings;
}

std::vector<std::string> stringsOf(AvahiStringList* list) {
    std::vector<std::string> strings;
    for (AvahiStringList* entry = list; entry; entry = avahi_string_list_get_next(entry)) {
        // The size is passed along because a TXT string may contain zero bytes and need not end at
        // the first one.
        strings.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(entry)),
                             avahi_string_list_get_size(entry));
    }
    // Avahi keeps the strings in reverse order of the record.
    std::reverse(strings.begin(), strings.end());
    return strings;
}

}  // namespace

// The Avahi side: a client, its service browser and the resolvers and TXT record browsers of
// the kept services, all on Avahi's own thread. Its callbacks run with the thread's lock held;
// the main executor takes that lock for the little it asks of it. Events reach the owner only
// while it lives and still runs the search they came from.
class NearbyCameras::Browsing {
  public:
    using Event = std::function<void(NearbyCameras&)>;

    Browsing(Executor& main, std::weak_ptr<NearbyCameras*> owner, std::uint64_t generation)
        : main_(main), owner_(std::move(owner)), generation_(generation) {}

    // The order matters: stopping the poll ends the callbacks, after which the map can be changed
    // without the lock. The watchers must go before the client, because avahi_client_free() frees
    // the resolvers and browsers still attached to it, and their owners would then free them
    // again. The service browser is left to the client in just this way.
    ~Browsing() {
        if (!poll_) return;
        avahi_threaded_poll_stop(poll_);
        watchers_.clear();
        if (client_) avahi_client_free(client_);
        avahi_threaded_poll_free(poll_);
    }

    // The client and the browser are created before the poll thread runs, so no lock is needed
    // here. `this` is handed to Avahi as callback data and must stay valid until the destructor
    // has stopped the thread.
    void start() {
        poll_ = avahi_threaded_poll_new();
        int error = 0;
        if (poll_) {
            client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0),
                                       &Browsing::clientChanged, this, &error);
        }
        // Tested in order, so a missing poll or client is never used. Each of these failures ends
        // in the same message, posted like other events rather than shown directly.
        if (!client_ ||
            !avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, serviceType,
                                       domain, AvahiLookupFlags(0), &Browsing::browsed, this) ||
            avahi_threaded_poll_start(poll_) < 0) {
            post([](NearbyCameras& owner) { owner.show(searchFailed); });
        }
    }

    // Watches the service's TXT record; once is enough.
    void watchTxt(const Instance& instance) {
        Locked locked(poll_);
        Watchers& watchers = watchers_[instance];
        // A record browser keeps reporting changes, so a second one for the same service would
        // only repeat them. evaluate() may ask again each time the descriptor is still empty.
        if (watchers.txt || !client_) return;
        char full[AVAHI_DOMAIN_NAME_MAX];
        // Builds the escaped full name that a record lookup needs; txtBrowsed() takes it apart
        // again.
        if (avahi_service_name_join(full, sizeof full, instance.name.c_str(), serviceType, domain) <
            0) {
            return;
        }
        watchers.txt.reset(avahi_record_browser_new(
            client_, instance.interface, instance.protocol, full, AVAHI_DNS_CLASS_IN,
            AVAHI_DNS_TYPE_TXT, AvahiLookupFlags(0), &Browsing::txtBrowsed, this));
    }

    // Gives up a resolution that took too long.
    void endResolution(const Instance& instance) {
        Locked locked(poll_);
        // The entry may have gone, or its resolver may have finished, while the call was on its
        // way; then nothing happens.
        if (auto kept = watchers_.find(instance); kept != watchers_.end())
            kept->second.resolver.reset();
    }

  private:
    struct ResolverFree {
        void operator()(AvahiServiceResolver* resolver) const {
            avahi_service_resolver_free(resolver);
        }
    };
    struct RecordBrowserFree {
        void operator()(AvahiRecordBrowser* browser) const { avahi_record_browser_free(browser); }
    };
    // Erasing an entry ends both lookups. That may happen only with Avahi's lock held or after its
    // thread has stopped.
    struct Watchers {
        std::unique_ptr<AvahiServiceResolver, ResolverFree> resolver;
        std::unique_ptr<AvahiRecordBrowser, RecordBrowserFree> txt;
    };
    // For calls from outside Avahi's thread only: its callbacks already hold the lock and must not
    // take it again. A null poll makes it do nothing, so methods also work after a failed start.
    class Locked {
      public:
        explicit Locked(AvahiThreadedPoll* poll) : poll_(poll) {
            if (poll_) avahi_threaded_poll_lock(poll_);
        }
        ~Locked() {
            if (poll_) avahi_threaded_poll_unlock(poll_);
        }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

      private:
        AvahiThreadedPoll* poll_;
    };

    // The queued task copies the weak owner and the generation instead of `this`, so it may run
    // after this object is gone. Lifetime and generation are tested when it runs, not when it is
    // queued, which catches a stop() in between.
    void post(Event event) {
        main_.post([owner = owner_, generation = generation_, event = std::move(event)] {
            const auto alive = owner.lock();
            if (alive && (*alive)->generation_ == generation) event(**alive);
        });
    }

    // Avahi can call this from within avahi_client_new(), before `client_` is assigned, so it
    // relies on post() alone.
    static void clientChanged(AvahiClient*, AvahiClientState state, void* self) {
        if (state == AVAHI_CLIENT_FAILURE)
            static_cast<Browsing*>(self)->post(
                [](NearbyCameras& owner) { owner.show(searchFailed); });
    }

    // Runs with Avahi's lock held, so it may change `watchers_` directly, while the owner's state
    // is reached only through post().
    static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                        AvahiBrowserEvent event, const char* name, const char* type,
                        const char* domainName, AvahiLookupResultFlags, void* self) {
        auto& browsing = *static_cast<Browsing*>(self);
        if (event == AVAHI_BROWSER_FAILURE) {
            browsing.post([](NearbyCameras& owner) { owner.show(searchFailed); });
            return;
        }
        // Other events only mark progress of the search and name no service.
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
        // A service is told apart by interface, protocol and name, so one camera reachable over
        // two interfaces gives two instances with the same name.
        Instance instance{interface, protocol, name};
        if (event == AVAHI_BROWSER_REMOVE) {
            browsing.watchers_.erase(instance);
            browsing.post([instance](NearbyCameras& owner) { owner.serviceRemoved(instance); });
            return;
        }
        Watchers& watchers = browsing.watchers_[instance];
        // A service announced again starts afresh: its old TXT watch ends and a new resolver
        // replaces any that is still running.
        watchers.txt.reset();
        watchers.resolver.reset(avahi_service_resolver_new(
            browsing.client_, interface, protocol, name, type, domainName, AVAHI_PROTO_UNSPEC,
            AvahiLookupFlags(0), &Browsing::resolvedCallback, self));
        browsing.post([instance](NearbyCameras& owner) { owner.serviceFound(instance); });
    }

    static void resolvedCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                                 AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                                 const char*, const char*, const char*, const AvahiAddress* address,
                                 uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
                                 void* self) {
        auto& browsing = *static_cast<Browsing*>(self);
        Instance instance{interface, protocol, name};
        // A result without an address is treated like a failed lookup.
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX];
            avahi_address_snprint(text, sizeof text, address);
            // The flag follows the address that was found, not the protocol over which the service
            // was seen, as the two can differ.
            Resolution resolution{text, address->proto == AVAHI_PROTO_INET, port,
                                  descriptorOf(stringsOf(txt))};
            browsing.post([instance, resolution](NearbyCameras& owner) {
                owner.resolved(instance, resolution);
            });
        } else {
            browsing.post([instance](NearbyCameras& owner) { owner.resolveFailed(instance); });
        }
        // One resolution per discovery; later TXT changes come through the record browser.
        if (auto kept = browsing.watchers_.find(instance);
            kept != browsing.watchers_.end() && kept->second.resolver.get() == resolver) {
            // Freed only if it is still the stored one, so a replacement made in the meantime is
            // not ended. The resolver must not be used after this.
            kept->second.resolver.reset();
        }
    }

    // A removal carries the data of the record that went away, and txtChanged() needs it to know
    // which of several records to drop.
    static void txtBrowsed(AvahiRecordBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                           AvahiBrowserEvent event, const char* fullName, uint16_t, uint16_t,
                           const void* data, size_t size, AvahiLookupResultFlags, void* self) {
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
        const bool present = event == AVAHI_BROWSER_NEW;
        char name[AVAHI_LABEL_MAX];
        char type[AVAHI_DOMAIN_NAME_MAX];
        char domainName[AVAHI_DOMAIN_NAME_MAX];
        // Splitting also undoes the escaping, so the name equals the one given to browsed() and
        // the instance finds its entry.
        if (avahi_service_name_split(fullName, name, sizeof name, type, sizeof type, domainName,
                                     sizeof domainName) < 0) {
            return;
        }
        AvahiStringList* list = nullptr;
        if (avahi_string_list_parse(data, size, &list) < 0) return;
        std::vector<std::string> strings = stringsOf(list);
        avahi_string_list_free(list);
        Instance instance{interface, protocol, name};
        // The lambda is mutable so that the strings can be moved out when it runs.
        static_cast<Browsing*>(self)->post(
            [instance, strings = std::move(strings), present](NearbyCameras& owner) mutable {
                owner.txtChanged(instance, std::move(strings), present);
            });
    }

    Executor& main_;
    std::weak_ptr<NearbyCameras*> owner_;
    std::uint64_t generation_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    std::map<Instance, Watchers> watchers_;
};

// `alive_` holds a pointer back to this object and goes when the object goes, so weak copies in
// queued tasks then fail to lock.
NearbyCameras::NearbyCameras(Executor& main)
    : main_(main), alive_(std::make_shared<NearbyCameras*>(this)) {}

NearbyCameras::~NearbyCameras() {
    stop();
}

// Stopping first gives the new search a generation of its own and drops the services of the
// previous one.
void NearbyCameras::start() {
    stop();
    browsing_ = std::make_shared<Browsing>(main_, alive_, generation_);
    browsing_->start();
}

// Raising the generation disables events already queued, and resetting `browsing_` waits for
// Avahi's thread to end. The camera list and the message are left as they were.
void NearbyCameras::stop() {
    ++generation_;
    browsing_.reset();
    for (auto& [instance, kept] : services_) kept.timeLimit.cancel();
    services_.clear();
}

// A service found again loses its earlier resolution and TXT records, matching the fresh resolver
// that browsed() has started.
void NearbyCameras::serviceFound(const Instance& instance) {
    Kept& kept = services_[instance];
    kept.resolution.reset();
    kept.txtRecords.clear();
    kept.timeLimit.cancel();
    // This task does not pass through Browsing::post(), so it makes the same lifetime and
    // generation tests itself. On expiry the resolver is ended before the failure is shown.
    kept.timeLimit = main_.postAfter(
        resolveTimeLimit, [owner = std::weak_ptr(alive_), generation = generation_, instance] {
            const auto alive = owner.lock();
            if (!alive || (*alive)->generation_ != generation) return;
            NearbyCameras& self = **alive;
            if (self.browsing_) self.browsing_->endResolution(instance);
            self.resolveFailed(instance);
        });
    show(found);
}

void NearbyCameras::serviceRemoved(const Instance& instance) {
    if (auto kept = services_.find(instance); kept != services_.end()) {
        kept->second.timeLimit.cancel();
        services_.erase(kept);
    }
    // The entry is erased before this test, or it would find itself. A camera seen over two
    // interfaces stays listed when the first instance goes and leaves with the second.
    if (listsName(instance.name)) return;
    const auto before = cameras_.size();
    std::erase_if(cameras_, [&](const Camera& camera) { return camera.id == instance.name; });
    // Listeners are told only when a camera really left the list, not for services that were never
    // listed.
    if (cameras_.size() != before) changed_.emit();
}

bool NearbyCameras::listsName(const std::string& name) const {
    return std::any_of(services_.begin(), services_.end(),
                       [&](const auto& entry) { return entry.first.name == name; });
}

// Results for a service that was removed meanwhile are dropped. Cancelling the time limit keeps it
// from ending in a failure later.
void NearbyCameras::resolved(const Instance& instance, Resolution resolution) {
    const auto kept = services_.find(instance);
    if (kept == services_.end()) return;
    kept->second.timeLimit.cancel();
    kept->second.resolution = std::move(resolution);
    evaluate(instance, *kept->second.resolution);
}

void NearbyCameras::resolveFailed(const Instance& instance) {
    const auto kept = services_.find(instance);
    // A failure that arrives after a good resolution, such as a late time limit, must not replace
    // its message.
    if (kept == services_.end() || kept->second.resolution) return;
    kept->second.timeLimit.cancel();
    show(lookupFailed);
}

void NearbyCameras::txtChanged(const Instance& instance, std::vector<std::string> txt,
                               bool present) {
    const auto kept = services_.find(instance);
    if (kept == services_.end() || !kept->second.resolution) return;
    // The newest record still present is the phone's descriptor; with none left, the last
    // one stands until the service itself goes.
    std::vector<std::vector<std::string>>& records = kept->second.txtRecords;
    // Equal records are removed before adding, so a repeated one moves to the end instead of being
    // held twice. After A and B arrive, removing A leaves B in force, while removing B brings A
    // back.
    std::erase(records, txt);
    if (present) records.push_back(std::move(txt));
    if (records.empty()) return;
    kept->second.resolution->txt = descriptorOf(records.back());
    evaluate(instance, *kept->second.resolution);
}

// The order of the tests decides which message appears: without a descriptor the version cannot be
// judged, and the address matters only for a phone that speaks this version. A missing descriptor
// is no failure, because txtChanged() comes back here when one arrives.
void NearbyCameras::evaluate(const Instance& instance, const Resolution& resolution) {
    if (!resolution.txt) {
        if (browsing_) browsing_->watchTxt(instance);
        show(waitingForDescriptor);
        return;
    }
    if (!speaksThisVersion(*resolution.txt)) return show(updatePhoneApp);
    if (!resolution.ipv4) return show(needsIPv4);
    // Anyone on the network can advertise any address: pairing and video go only to a host on
    // one of this computer's own networks.
    if (!isLocalNetworkAddress(resolution.address)) return show(lookupFailed);
    // The service name is the camera's identity, so a result from another interface replaces the
    // earlier entry and the list holds one camera per name. The replaced camera moves to the end.
    std::erase_if(cameras_, [&](const Camera& camera) { return camera.id == instance.name; });
    cameras_.push_back({instance.name, displayName(txtValue(*resolution.txt, "name")),
                        resolution.address, resolution.port});
    show(listed);
}

// Listeners are notified even when the text is the same, since evaluate() also relies on this to
// announce a changed camera list.
void NearbyCameras::show(std::string message) {
    message_ = std::move(message);
    changed_.emit();
}

// The first entry with the key decides, and case counts. Only the first "=" separates, so
// "name=A=B" gives "A=B", while "name=" gives an empty value and a bare "name" gives none.
std::optional<std::string> NearbyCameras::txtValue(const std::vector<std::string>& txt,
                                                   const std::string& key) {
    for (const std::string& entry : txt) {
        const auto equals = entry.find('=');
        const std::string entryKey = entry.substr(0, equals);
        if (entryKey != key) continue;
        if (equals == std::string::npos) return std::nullopt;
        return entry.substr(equals + 1);
    }
    return std::nullopt;
}

bool NearbyCameras::speaksThisVersion(const std::vector<std::string>& txt) {
    // A missing key compares unequal to the text, so a descriptor lacking either entry is refused.
    return txtValue(txt, "version") == "2" && txtValue(txt, "media") == "video";
}

std::string NearbyCameras::displayName(const std::optional<std::string>& value) {
    // The name comes from the network, so its encoding is tested before it is cut to length.
    if (!value || !text::isValidUtf8(*value)) return fallbackName;
    return text::prefixCharacters(*value, longestName);
}

}  // namespace quelvo
