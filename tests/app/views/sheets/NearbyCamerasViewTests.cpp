/*
 * Tests camera pairing end to end: a phone peer runs as its own process, an Avahi daemon on a
 * private bus advertises it, and the real search, approval and key storage work behind the sheet.
 * A test publishes the phone, opens the sheet, waits for the phone to be listed, chooses it and a
 * slot, and answers the code check. Success shows in three places that must agree: the registry's
 * endpoint, the input slot and the sheet's dismissal. Replies arrive from other threads and
 * processes, so each step settles the main queue until its condition holds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../model/ModelHarness.hpp"
#include "../WindowDoubles.hpp"
#include "base/Ed25519.hpp"
#include "cameras/CameraPairingVault.hpp"
#include "cameras/LocalCameraApproval.hpp"
#include "cameras/LocalCameraRegistry.hpp"
#include "model/ContentControls.hpp"
#include "model/InputSettings.hpp"
#include "peers/AvahiDaemon.hpp"
#include "peers/CameraPhonePeer.hpp"
#include "peers/SecretStoreTest.hpp"
#include "platform/IoThreads.hpp"
#include "platform/Keychain.hpp"
#include "platform/WorkerPool.hpp"
#include "views/components/ModalSheet.hpp"
#include "views/sheets/NearbyCamerasView.hpp"
#include "views/workspace/WorkspaceSheets.hpp"

namespace quelvo::window_test {
namespace {

using model_test::ModelHarness;
using peers::CameraPhonePeer;

constexpr const char* session = "sideline-cam";
// The inputs and the registry know a camera by its advertised session name with "lan:" in front,
// so this must change together with `session`.
constexpr const char* cameraID = "lan:sideline-cam";

class NearbyCamerasViewTest : public peers::SecretStoreTest {
  protected:
    // One daemon for the suite: the D-Bus library reads the system bus's address once a process.
    static void SetUpTestSuite() {
        peers::SecretStoreTest::SetUpTestSuite();
        startGtk();
        avahi = new peers::AvahiDaemon();
        // Points the process at the test's own bus. It has to be set before anything connects to
        // the system bus, which is why it happens once here and not in each test.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", avahi->busAddress().c_str(), 1);
    }
    static void TearDownTestSuite() {
        // The daemon goes before the base class takes down its part, the reverse of the set-up
        // order.
        delete avahi;
        avahi = nullptr;
        peers::SecretStoreTest::TearDownTestSuite();
    }

    // Nothing heard in an earlier test is still cached.
    NearbyCamerasViewTest() {
        avahi->restart();
        harness.model();
    }

    ~NearbyCamerasViewTest() override {
        // The sheet is taken out and destroyed while the harness, network and registry it works
        // with still exist. The two keychain entries are removed so that no identity or remembered
        // phone is left behind.
        window.unset_child();
        view.reset();
        window.destroy();
        keychain.remove(service, "identity");
        keychain.remove(service, "peers");
    }

    // Builds a fresh sheet with its own search and pairing, and counts its dismissals in
    // `dismissed`. The sheet only signals; the window keeps it until the test removes it.
    void open() {
        view = std::make_unique<NearbyCamerasView>(search(), pairing());
        view->signalDismiss().connect([this] { ++dismissed; });
        window.set_child(*view);
        window.present();
    }

    std::unique_ptr<NearbyCameras> search() {
        return std::make_unique<NearbyCameras>(harness.main);
    }
    // Each pairing is new but writes to the fixture's one registry and the harness's inputs, so
    // results can be read after the sheet is gone.
    std::unique_ptr<NearbyCameraPairing> pairing() {
        return std::make_unique<NearbyCameraPairing>(harness.main, inputs(), registry,
                                                     NearbyCameraPairing::over(environment));
    }

    // A phone answering pairing, advertised as the camera "Bench Phone".
    std::unique_ptr<CameraPhonePeer> advertisedPhone(std::vector<std::string> options = {}) {
        // The caller must hold the returned phone for as long as it should answer. The advert
        // belongs to the fixture and can be stopped alone, which makes the phone vanish from the
        // list while its process still runs.
        auto phone = std::make_unique<CameraPhonePeer>(std::move(options), session);
        // The advertised port is the one where the phone answers pairing. The port for its video
        // is a different one, given with --srt-port and learned only through pairing.
        advert = avahi->publish(session, "_kq-camera._tcp", phone->port,
                                {"version=2", "media=video", "name=Bench Phone"});
        return phone;
    }

    bool settle(const std::function<bool()>& done) { return settleWith(harness.main, done, 60); }

    Gtk::DropDown& picker(const std::string& name) {
        auto* found = dynamic_cast<Gtk::DropDown*>(view_test::find(*view, name));
        // Throws so that a missing picker fails the test with its name instead of through a null
        // pointer.
        if (!found) throw std::runtime_error("no picker " + name);
        return *found;
    }
    Gtk::Button& button(const std::string& name) { return view_test::button(*view, name); }
    bool shows(const std::string& text) { return view_test::shows(*view, text); }

    // Chooses the listed phone and the slot, and starts pairing.
    void connectInto(CameraSlot slot) {
        // Entry 1 is the first phone in the list, because entry 0 stands for no choice. A failed
        // assertion leaves only this helper, so the tests then fail at their own next wait.
        ASSERT_TRUE(settle([&] { return view->nearby().cameras().size() == 1; }));
        picker("Phone").set_selected(1);
        picker("Add to").set_selected(static_cast<guint>(CameraSlots::index(slot)));
        click(button("Connect Camera"));
    }
    bool awaitingCodeCheck() {
        return settle([&] { return view->pairing().awaitingCodeCheck(); });
    }

    InputSettings& inputs() { return harness.model().inputs(); }

    static inline peers::AvahiDaemon* avahi = nullptr;
    IoThreads network{"nearby-test", 1};
    WorkerPool pool{1, "nearby-pool"};
    Keychain keychain;
    std::string service = serviceName("nearby");
    // Members are destroyed in reverse order, so the vault must follow the keychain it uses, and
    // the environment below must follow everything it refers to.
    CameraPairingVault vault{keychain, service};
    // After the network and the pool, so that an attempt still under way goes first.
    ModelHarness harness;
    LocalCameraApproval::Environment environment{
        harness.main, network.context(), pool, vault, CameraPhonePeer::keyLabel, "Booth Laptop"};
    LocalCameraRegistry registry;
    std::unique_ptr<peers::ChildProcess> advert;
    Gtk::Window window;
    std::unique_ptr<NearbyCamerasView> view;
    int dismissed = 0;
};

TEST_F(NearbyCamerasViewTest, WithoutCamerasTheHintShowsAndNothingConnects) {
    open();
    EXPECT_TRUE(shows("Nearby Cameras"));
    EXPECT_TRUE(shows(NearbyCameras::searching));
    EXPECT_TRUE(shows(NearbyCamerasView::wifiHint));
    EXPECT_FALSE(picker("Phone").is_drawable());
    EXPECT_FALSE(button("Connect Camera").is_sensitive());
    screenshot(*view, "NearbyCamerasView-searching");
}

TEST_F(NearbyCamerasViewTest, PairsTheChosenPhoneIntoTheChosenSlotAfterTheCodesMatch) {
    auto phone = advertisedPhone({"--srt-port", "9720"});
    // The camera already sits in the first slot, so pairing it into the third must move it: the
    // first slot ends up empty and the camera is not listed twice.
    inputs().setVideoID(cameraID);
    open();
    ASSERT_TRUE(settle([&] {
        return shows("Choose a phone. Approve this computer on the phone the first time.");
    }));
    // A phone that is merely listed is not chosen for the user, even when it is the only one.
    EXPECT_FALSE(button("Connect Camera").is_sensitive());
    connectInto(CameraSlot::three);
    ASSERT_TRUE(awaitingCodeCheck());
    // Read while the attempt is waiting, to be compared at the end with the code the phone printed
    // for itself.
    const std::string code = view->pairing().verification();
    EXPECT_EQ(code.size(), 6u);
    EXPECT_TRUE(shows(code));
    EXPECT_TRUE(shows(NearbyCameraPairing::checkPhone));
    EXPECT_TRUE(shows(NearbyCamerasView::codeHint));
    EXPECT_FALSE(button("Waiting for phone…").is_sensitive());
    EXPECT_FALSE(picker("Phone").is_sensitive());
    screenshot(*view, "NearbyCamerasView-verifying");
    // Nothing is placed before the phone has granted.
    EXPECT_FALSE(registry.endpoint(cameraID));

    click(button("Codes Match"));
    // The dismissal is the last visible step of a pairing that worked, so the registry and the
    // slots can be read right after it.
    ASSERT_TRUE(settle([&] { return dismissed == 1; }));
    const auto endpoint = registry.endpoint(cameraID);
    ASSERT_TRUE(endpoint);
    // This is the value given to --srt-port, so it came from the phone's grant and not from the
    // advert.
    EXPECT_EQ(endpoint->port, 9720);
    EXPECT_EQ(endpoint->name, "Bench Phone");
    EXPECT_EQ(inputs().videoID().get(), "");
    EXPECT_EQ(inputs().secondaryVideoID().get(), "");
    EXPECT_EQ(inputs().thirdVideoID().get(), cameraID);
    EXPECT_EQ(inputs().thirdVideoMode().get(), VideoInputMode::automatic);
    EXPECT_FALSE(view->pairing().busy());
    // The phone showed the same code once it had the request.
    EXPECT_EQ(phone->awaitLine("code"), code);
    EXPECT_EQ(phone->exitCode(), 0);
}

TEST_F(NearbyCamerasViewTest, AChosenPhoneThatGoesAwayCannotBeConnected) {
    auto phone = advertisedPhone();
    open();
    ASSERT_TRUE(settle([&] { return view->nearby().cameras().size() == 1; }));
    picker("Phone").set_selected(1);
    EXPECT_TRUE(button("Connect Camera").is_sensitive());
    // Only the advert stops. The daemon then reports the service as gone, while the phone process
    // could still answer.
    advert->stop();
    ASSERT_TRUE(settle([&] { return view->nearby().cameras().empty(); }));
    EXPECT_FALSE(button("Connect Camera").is_sensitive());
    // The choice is kept although its phone is no longer listed, so the button must depend on the
    // list as well as on the choice.
    EXPECT_EQ(view->pairing().selected(), session);
    EXPECT_TRUE(shows(NearbyCamerasView::wifiHint));
}

TEST_F(NearbyCamerasViewTest, APhoneThatCannotBeRememberedIsPlacedAndTheSheetSaysWhy) {
    // Fills the trusted list with 32 different keys: pass i uses a private key of 32 bytes that
    // all equal i. The phone paired below would be the 33rd.
    for (std::uint8_t i = 0; i < 32; ++i) {
        ASSERT_TRUE(vault.remember(Ed25519PrivateKey::fromRaw(Bytes(32, i)).publicKey(),
                                   "Phone " + std::to_string(i)));
    }
    auto phone = advertisedPhone({"--remembered", "1"});
    open();
    connectInto(CameraSlot::two);
    ASSERT_TRUE(awaitingCodeCheck());
    click(button("Codes Match"));
    ASSERT_TRUE(settle([&] { return shows(LocalCameraApproval::trustedListFull); }));
    // The sheet stays open so that the message can be read, though the camera is already
    // registered and in its slot.
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(registry.endpoint(cameraID));
    EXPECT_EQ(inputs().secondaryVideoID().get(), cameraID);
    EXPECT_FALSE(view->pairing().busy());
}

TEST_F(NearbyCamerasViewTest, FailuresLeaveTheSheetOpenAndNothingChanged) {
    struct Case {
        std::vector<std::string> phoneOptions;
        // Says which button answers the code check: true for "Codes Match", false for "Codes
        // Differ".
        bool sameCode;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"--allowed", "0"}, true, "Camera access was declined on the phone."},
        {{}, false, "Camera approval could not be verified. Try again."},
        {{"--close-after", "commitment"},
         true,
         "Camera approval timed out or disconnected. Keep both apps open and try again."},
    };
    // Each case gets its own phone and sheet but shares the registry and inputs, so anything an
    // attempt wrongly placed would still be seen in the next pass.
    for (const Case& c : cases) {
        auto phone = advertisedPhone(c.phoneOptions);
        open();
        connectInto(CameraSlot::two);
        // The phone that closes after its commitment never reaches the code check, so there is no
        // button to click. The test for empty options comes first because the second case has none
        // to index.
        if (c.phoneOptions.empty() || c.phoneOptions[0] != "--close-after") {
            ASSERT_TRUE(awaitingCodeCheck()) << c.shown;
            click(button(c.sameCode ? "Codes Match" : "Codes Differ"));
        }
        EXPECT_TRUE(settle([&] { return shows(c.shown); })) << c.shown;
        EXPECT_FALSE(view->pairing().busy());
        // The phone is still chosen and listed after a failure, so the user can try again at once.
        EXPECT_TRUE(button("Connect Camera").is_sensitive());
        EXPECT_TRUE(picker("Phone").is_sensitive());
        EXPECT_EQ(dismissed, 0);
        EXPECT_FALSE(registry.endpoint(cameraID));
        EXPECT_EQ(inputs().secondaryVideoID().get(), "");
        // `sameCode` also guards the index: the one case without options has it false, so [0] is
        // not evaluated there.
        if (c.sameCode && c.phoneOptions[0] == "--allowed")
            screenshot(*view, "NearbyCamerasView-declined");
        // The sheet goes first, then the advert, so that the next pass can again wait for exactly
        // one listed phone.
        window.unset_child();
        view.reset();
        advert->stop();
    }
}

TEST_F(NearbyCamerasViewTest, EscapeDuringAnAttemptEndsItSilently) {
    auto phone = advertisedPhone();
    open();
    connectInto(CameraSlot::one);
    ASSERT_TRUE(awaitingCodeCheck());
    // Pressed while the code is waiting for an answer, the point where the attempt still holds an
    // open connection to the phone.
    ASSERT_TRUE(view_test::pressKey(*view, "Escape"));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(view->pairing().busy());
    // The phone sees the connection close before the request; nothing it did reaches the sheet.
    EXPECT_EQ(phone->exitCode(), 3);
    // Lets anything the ended attempt had queued arrive first. The message still being the code
    // prompt then shows that no failure text replaced it.
    harness.main.runUntilIdle();
    EXPECT_EQ(view->pairing().approvalMessage(), NearbyCameraPairing::checkPhone);
    EXPECT_FALSE(registry.endpoint(cameraID));
    EXPECT_EQ(inputs().videoID().get(), "");
}

// The main window's sheet: each presentation searches afresh, and a pairing closes it.
TEST_F(NearbyCamerasViewTest, TheMainWindowsSheetPairsTheAdvertisedPhone) {
    WorkspaceViewState state;
    window.present();
    // The two factories are called for a presentation, not once for the whole object, which gives
    // each sheet its own search and pairing.
    WorkspaceSheets sheets(
        harness.model(), nullptr, state, [this] { return &window; }, [] { return true; }, nullptr,
        WorkspaceSheets::CameraPairing{[this] { return search(); }, [this] { return pairing(); }});
    // Looks the sheet up again at each call and gives null when none is shown or it holds
    // something else. The pointer is good only until that sheet closes.
    auto sheetView = [&]() -> NearbyCamerasView* {
        auto* sheet = dynamic_cast<ModalSheet*>(sheets.presenter().shown());
        return sheet ? dynamic_cast<NearbyCamerasView*>(&sheet->content()) : nullptr;
    };
    auto phone = advertisedPhone({"--srt-port", "9730"});
    state.showNearbyCameras.assign(true);
    // No settling in between: raising the flag presents the sheet at once.
    NearbyCamerasView* shown = sheetView();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(sheets.presenter().shown()->get_transient_for(), &window);
    ASSERT_TRUE(settle([&] { return view_test::shows(*shown, NearbyCameras::listed); }));
    ASSERT_EQ(shown->nearby().cameras().size(), 1u);
    EXPECT_EQ(shown->nearby().cameras()[0].name, "Bench Phone");
    // The window has no size until it has been laid out, and the screenshot needs one.
    ASSERT_TRUE(iterateUntil([&] { return shown->get_width() > 0; }));
    screenshot(*sheets.presenter().shown(), "sheet-nearby-cameras");

    // Closed by its Cancel button, the sheet's flag goes back; opened again, it is a new sheet
    // that finds the phone again.
    click(view_test::button(*shown, "Cancel"));
    EXPECT_FALSE(state.showNearbyCameras.get());
    EXPECT_EQ(sheets.presenter().shown(), nullptr);
    state.showNearbyCameras.assign(true);
    // The old pointer died with the cancelled sheet, so it must be fetched anew before any use.
    shown = sheetView();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(settle([&] { return shown->nearby().cameras().size() == 1; }));
    dynamic_cast<Gtk::DropDown&>(*view_test::find(*shown, "Phone")).set_selected(1);
    click(view_test::button(*shown, "Connect Camera"));
    ASSERT_TRUE(settle([&] { return shown->pairing().awaitingCodeCheck(); }));
    click(view_test::button(*shown, "Codes Match"));
    // Here the flag goes down by itself after pairing, where the other tests could only count the
    // sheet's signal.
    ASSERT_TRUE(settle([&] { return !state.showNearbyCameras.get(); }));
    EXPECT_EQ(sheets.presenter().shown(), nullptr);
    const auto endpoint = registry.endpoint(cameraID);
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->port, 9730);
    // The "Add to" picker was never touched, so the second slot is the one the sheet offers by
    // itself with these inputs.
    EXPECT_EQ(inputs().secondaryVideoID().get(), cameraID);
    EXPECT_EQ(phone->exitCode(), 0);
}

}  // namespace
}  // namespace quelvo::window_test
