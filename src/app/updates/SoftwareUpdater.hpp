#pragma once

#include <sigc++/sigc++.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "platform/HttpsTransport.hpp"
#include "platform/WorkerPool.hpp"
#include "updates/InstallTree.hpp"
#include "updates/UpdaterDelegate.hpp"

namespace quelvo {

struct SoftwareUpdaterSettings {
    std::string feedURL;
    // The raw 32-byte Ed25519 key that signs the feed and every archive.
    Bytes publicKey;
    std::string runningBuild;
    std::string architecture;
    // The running program, whose install tree an update replaces, and how it was started.
    std::filesystem::path executable;
    std::vector<std::string> arguments;
};

// The processor architecture this program was built for, as feeds name it.
const char* hostArchitecture();

// Our update framework. A session starts only when the operator asks: it reads the signed feed
// (no redirects), takes its one update when the delegate allows it, downloads the archive next to
// the install tree, verifies the archive's signature before anything is unpacked, unpacks it into
// the staging folder and hands the delegate the relaunch, which switches the staged tree in by one
// rename and starts it. Nothing is checked or downloaded on its own, and nothing is sent about the
// machine. Lives on the main thread; the network and the disk work run elsewhere.
class SoftwareUpdater {
  public:
    using Relaunch = std::function<void(const std::filesystem::path& executable,
                                        const std::vector<std::string>& arguments)>;

    SoftwareUpdater(Executor& main, HttpsTransport& transport, WorkerPool& workers,
                    SoftwareUpdaterSettings settings, UpdaterDelegate& delegate,
                    Relaunch relaunch = relaunchProcess);
    ~SoftwareUpdater();

    // Throws UpdateError (notInstalled) when the program's install tree cannot be replaced;
    // clears what an earlier installation left half done.
    void start();
    bool canCheckForUpdates() const { return started_ && !sessionInProgress_; }
    bool sessionInProgress() const { return sessionInProgress_; }
    sigc::signal<void()>& sessionInProgressChanged() { return sessionChanged_; }
    // What the framework tells the operator when a session ends without installing.
    sigc::signal<void(const std::string&)>& reported() { return reported_; }

    void checkForUpdates();

    static constexpr const char* upToDate = "Quelvo is up to date.";

  private:
    struct Alive {};

    void setSession(bool open);
    void fetchFeed();
    void fetchSignature(std::string feed);
    void offer(const std::string& feed, const HttpsResult& signature);
    bool offeredHere(const UpdateItem& item) const;
    void download(UpdateItem item);
    void verifyAndUnpack(UpdateItem item);
    void install(const UpdateItem& item);
    void fail(const UpdateError& error);
    void send(HttpsRequest request, std::function<void(SoftwareUpdater&, HttpsResult)> next);

    Executor& main_;
    HttpsTransport& transport_;
    WorkerPool& workers_;
    SoftwareUpdaterSettings settings_;
    UpdaterDelegate& delegate_;
    Relaunch relaunch_;
    std::optional<InstallTree> tree_;
    bool started_ = false;
    bool sessionInProgress_ = false;
    HttpsTransferHandle transfer_;
    sigc::signal<void()> sessionChanged_;
    sigc::signal<void(const std::string&)> reported_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace quelvo
