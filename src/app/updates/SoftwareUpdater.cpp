/*
 * Carries one update through a chain of callbacks: feed, feed signature, archive, then
 * verification and unpacking on a worker, and last the switch and relaunch. Each step starts the
 * next only on success, while failures before the switch end in fail, which clears the files,
 * closes the session and informs the delegate. Replies and the worker's outcome are delivered
 * through main_ and first test the alive_ token, so a destroyed updater is not touched. start must
 * have found the tree beforehand, because the later steps dereference tree_.
 */
#include "updates/SoftwareUpdater.hpp"

#include <unistd.h>

#include "base/Ed25519.hpp"
#include "base/Url.hpp"
#include "packaging/BetaConfiguration.hpp"
#include "platform/FileError.hpp"
#include "platform/MappedFile.hpp"

namespace quelvo {

namespace {

constexpr std::int64_t signatureFileBytes = 1024;

HttpsRequest get(std::string url, std::int64_t maximumBytes, Nanoseconds totalDeadline) {
    HttpsRequest request;
    request.url = std::move(url);
    request.maximumBytes = maximumBytes;
    request.totalDeadline = totalDeadline;
    // The idle limit sits beside the caller's total: 60 seconds for the feed and its signature, 30
    // minutes for the archive.
    request.idleDeadline = std::chrono::seconds(30);
    request.freshConnection = true;
    return request;
}

bool answered(const HttpsResult& result) {
    // Only a full 200 reply counts; a redirect or a partial 206 is treated as no answer.
    return result.ok() && result.reply().status == 200;
}

// Checked on our side too, whatever the transport would refuse.
bool secureDownload(const std::string& text) {
    const std::optional<Url> url = Url::parse(text);
    // Credentials, a query or a fragment are refused too, so an address ending in "?v=2" fails
    // even over https.
    return url && url->scheme() == "https" && url->host() && !url->host()->empty() &&
           !url->user() && !url->password() && !url->query() && !url->fragment();
}

// Ed25519 takes the whole archive at once: it is read through a mapping, not copied.
bool signedArchive(const std::filesystem::path& file, ByteView key, ByteView signature) {
    try {
        const MappedFile archive(file, std::uintmax_t(UpdateFeed::maximumArchiveBytes));
        return verifyEd25519(key, archive.bytes(), signature);
    } catch (const FileError&) {
        // A file that cannot be read is kept apart from a wrong signature, which returns false and
        // is reported as archiveNotSigned.
        throw updateError(UpdateFailure::archiveUnavailable);
    }
}

}  // namespace

const char* hostArchitecture() {
#if defined(__aarch64__)
    return "arm64";
#else
    return "x86_64";
#endif
}

SoftwareUpdater::SoftwareUpdater(Executor& main, HttpsTransport& transport, WorkerPool& workers,
                                 SoftwareUpdaterSettings settings, UpdaterDelegate& delegate,
                                 Relaunch relaunch)
    : main_(main),
      transport_(transport),
      workers_(workers),
      settings_(std::move(settings)),
      delegate_(delegate),
      relaunch_(std::move(relaunch)) {}

SoftwareUpdater::~SoftwareUpdater() {
    // Stops a running transfer. Work already on a pool thread goes on, and its completion finds
    // the alive_ token expired.
    transfer_.cancel();
}

void SoftwareUpdater::start() {
    tree_ = InstallTree::ofExecutable(settings_.executable);
    // Staging and the exchange happen in the parent folder, so that is the one that must be
    // writable: "/opt" for a tree at "/opt/quelvo".
    if (!tree_ || ::access(tree_->root().parent_path().c_str(), W_OK) != 0) {
        tree_.reset();
        throw updateError(UpdateFailure::notInstalled);
    }
    tree_->clearLeftovers();
    started_ = true;
}

void SoftwareUpdater::setSession(bool open) {
    // Listeners hear only real changes, so closing a closed session is silent.
    if (sessionInProgress_ == open) return;
    sessionInProgress_ = open;
    sessionChanged_.emit();
}

void SoftwareUpdater::checkForUpdates() {
    if (!canCheckForUpdates()) return;
    // Opened before the delegate is asked, so that a refusal ends through fail like any later
    // error.
    setSession(true);
    try {
        delegate_.mayPerformCheck();
    } catch (const UpdateError& refusal) {
        fail(refusal);
        return;
    }
    fetchFeed();
}

void SoftwareUpdater::send(HttpsRequest request,
                           std::function<void(SoftwareUpdater&, HttpsResult)> next) {
    // The callback holds a bare this and uses it only while the token lives. Steps follow one
    // another, so the single transfer_ handle is enough for the destructor to cancel.
    std::weak_ptr<Alive> alive = alive_;
    transfer_ = transport_.send(std::move(request), main_,
                                [this, alive, next = std::move(next)](HttpsResult result) {
                                    if (alive.lock()) next(*this, std::move(result));
                                });
}

void SoftwareUpdater::fetchFeed() {
    send(get(settings_.feedURL, UpdateFeed::maximumBytes, std::chrono::seconds(60)),
         [](SoftwareUpdater& self, HttpsResult result) {
             if (!answered(result)) {
                 // An oversized feed did arrive but cannot be a valid one, so it gets a different
                 // error from a network failure.
                 const bool tooLarge = !result.ok() && result.error() == HttpsError::tooLarge;
                 self.fail(updateError(tooLarge ? UpdateFailure::feedInvalid
                                                : UpdateFailure::feedUnavailable));
                 return;
             }
             self.fetchSignature(std::move(result).reply().body);
         });
}

void SoftwareUpdater::fetchSignature(std::string feed) {
    send(get(settings_.feedURL + ".sig", signatureFileBytes, std::chrono::seconds(60)),
         [feed = std::move(feed)](SoftwareUpdater& self, HttpsResult result) {
             self.offer(feed, result);
         });
}

// The feed is read only once its signature holds.
void SoftwareUpdater::offer(const std::string& feed, const HttpsResult& signature) {
    UpdateItem item;
    try {
        if (!answered(signature) || !verifyEd25519(settings_.publicKey, asBytes(feed),
                                                   UpdateFeed::signature(signature.reply().body))) {
            throw updateError(UpdateFailure::feedNotSigned);
        }
        item = UpdateFeed::parse(feed);
        if (!offeredHere(item)) {
            // Being up to date is no failure: the session closes and a report goes out, but
            // abortedWithError is not called.
            setSession(false);
            reported_.emit(upToDate);
            return;
        }
        if (!secureDownload(item.url)) throw updateError(UpdateFailure::downloadNotSecure);
        // The second question to the delegate: the model may have become busy while the feed was
        // fetched.
        delegate_.mayProceed(item);
    } catch (const UpdateError& error) {
        fail(error);
        return;
    }
    download(std::move(item));
}

// Only a strictly newer build, for this machine, on the default channel or an allowed one.
bool SoftwareUpdater::offeredHere(const UpdateItem& item) const {
    if (item.architecture != settings_.architecture) return false;
    if (!BetaConfiguration::newerBuild(item.build, settings_.runningBuild)) return false;
    // An item without a channel is open to everyone; one marked "beta" needs "beta" in the
    // delegate's set.
    return !item.channel || delegate_.allowedChannels().contains(*item.channel);
}

void SoftwareUpdater::download(UpdateItem item) {
    tree_->clearLeftovers();
    // The signed length is both the cap and the exact size expected below: for 5000 bytes, a file
    // of 4999 is refused. If the size cannot be read, file_size gives the largest unsigned value,
    // which matches no ordinary length.
    HttpsRequest request = get(item.url, item.length, std::chrono::minutes(30));
    request.bodyFile = tree_->download();
    send(std::move(request), [item = std::move(item)](SoftwareUpdater& self, HttpsResult result) {
        std::error_code unreadable;
        if (!answered(result) || std::filesystem::file_size(self.tree_->download(), unreadable) !=
                                     std::uintmax_t(item.length)) {
            self.fail(updateError(UpdateFailure::archiveUnavailable));
            return;
        }
        self.verifyAndUnpack(item);
    });
}

void SoftwareUpdater::verifyAndUnpack(UpdateItem item) {
    std::weak_ptr<Alive> alive = alive_;
    // Copies, because the worker may still be running after this object is gone; its lambda uses
    // neither this nor settings_.
    const InstallTree tree = *tree_;
    const Bytes key = settings_.publicKey;
    const Bytes signature = item.signature;
    runOn(
        workers_,
        [tree, key, signature] {
            // The signature is checked before unpack, so the archive reader never parses unsigned
            // bytes.
            if (!signedArchive(tree.download(), key, signature)) {
                throw updateError(UpdateFailure::archiveNotSigned);
            }
            tree.unpack(tree.download());
            std::filesystem::remove(tree.download());
        },
        main_,
        [this, alive, item = std::move(item)](Outcome<void> outcome) {
            if (!alive.lock()) return;
            try {
                // The worker's exception surfaces here: an UpdateError keeps its own reason, while
                // any other, such as a failed file removal, becomes archiveInvalid.
                outcome.value();
            } catch (const UpdateError& error) {
                fail(error);
                return;
            } catch (const std::exception&) {
                fail(updateError(UpdateFailure::archiveInvalid));
                return;
            }
            install(item);
        });
}

void SoftwareUpdater::install(const UpdateItem& item) {
    delegate_.willInstall(item);
    std::weak_ptr<Alive> alive = alive_;
    // Carries its own copies because the delegate may run it much later. The token guards only the
    // report of failure, so the switch itself does not need this object.
    auto relaunch = [alive, tree = *tree_, arguments = settings_.arguments, start = relaunch_,
                     &delegate = delegate_] {
        try {
            // The switch comes first, so that the executable path already leads to the new program
            // when it is started.
            tree.switchIn();
            start(tree.executable(), arguments);
        } catch (const UpdateError& error) {
            if (alive.lock()) delegate.abortedWithError(error);
        }
    };
    const bool postponed = delegate_.postponeRelaunch(relaunch);
    // Closed before the relaunch, which does not return when it succeeds.
    setSession(false);
    if (!postponed) relaunch();
}

void SoftwareUpdater::fail(const UpdateError& error) {
    // tree_ is empty if start failed or never ran. The files go first, so the delegate and the
    // listeners hear of the failure with the session closed and the leftovers dealt with.
    if (tree_) tree_->clearLeftovers();
    setSession(false);
    delegate_.abortedWithError(error);
    reported_.emit(error.description());
}

}  // namespace quelvo
