/*
 * Builds the clock block's rows once, then repaints them from a copy of the owner's values: show()
 * stores the copy and refresh() turns it into texts and visibility. Clicks go the other way, out
 * through actions_. The device list has its own path, read on a detached thread by scanDevices()
 * and posted back through the executor; scanReturn_ is shared by both sides so that a scan can
 * outlast the controls.
 */
#include "views/overlays/ControllerClockControls.hpp"

#include <fmt/format.h>

#include <charconv>
#include <thread>

#include "clock/ControllerClockInput.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {
namespace {

constexpr int startFieldWidth = 65;
constexpr int diagnosticsWidth = 370;
constexpr int diagnosticsPadding = 16;

void caption(Gtk::Label& label, const char* style) {
    label.add_css_class(style);
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
}

void smallButton(Gtk::Button& button) {
    button.add_css_class("quelvo-button");
    button.add_css_class("compact");
}

// A whole number as typed; none for anything else.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Overflow sets the error, and trailing characters leave stop short of the end, so "48x" is
    // refused. from_chars skips no leading space and takes no plus sign, but "-5" is accepted.
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// refresh() runs before the first scan, so the picker starts with no devices and fills when the
// scan's result is posted back.
ControllerClockControls::ControllerClockControls(Executor& main, Actions actions,
                                                 SerialDeviceListing devices)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6),
      actions_(std::move(actions)),
      listing_(std::move(devices)),
      scanReturn_(std::make_shared<ScanReturn>()) {
    scanReturn_->main = &main;
    scanReturn_->controls = this;
    set_halign(Gtk::Align::FILL);
    buildClockRow();
    caption(status_, "quelvo-caption-1");
    status_.add_css_class("quelvo-secondary");
    caption(sourceNote_, "quelvo-caption-2");
    sourceNote_.add_css_class("quelvo-secondary");
    append(status_);
    append(sourceNote_);
    buildSimulatorRows();
    buildDiagnosticsRows();
    refresh();
    scanDevices();
}

ControllerClockControls::~ControllerClockControls() {
    {
        // Taking the lock waits out a scan thread that is posting just now; a thread that gets it
        // later returns without touching the executor.
        std::lock_guard guard(scanReturn_->lock);
        scanReturn_->controls = nullptr;
    }
    // The popover was attached with set_parent(), so it has to be unparented by hand before its
    // row is destroyed. Its child goes first because diagnostics_ is declared after popover_ and
    // destroyed before it.
    popover_.unset_child();
    popover_.unparent();
}

void ControllerClockControls::buildClockRow() {
    caption(clockLabel_, "quelvo-caption-1");
    picker_.fillRow();
    picker_.signalChosen().connect([this](const std::string& path) { actions_.choosePath(path); });
    refreshButton_.set_icon_name(QuelvoSymbols::iconName("arrow.clockwise"));
    refreshButton_.set_tooltip_text("Refresh USB controllers");
    Accessibility::label(refreshButton_, "Refresh USB controllers");
    smallButton(refreshButton_);
    refreshButton_.signal_clicked().connect([this] {
        // Raised before scanDevices() copies it, which makes any scan still running out of date.
        ++deviceRefresh_;
        scanDevices();
    });
    clockRow_.append(clockLabel_);
    clockRow_.append(picker_);
    clockRow_.append(refreshButton_);
    append(clockRow_);
}

void ControllerClockControls::buildSimulatorRows() {
    auto* first = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto* resetLabel = Gtk::make_managed<Gtk::Label>("Reset to (s)");
    caption(*resetLabel, "quelvo-caption-1");
    startSeconds_.set_placeholder_text("480");
    startSeconds_.set_input_purpose(Gtk::InputPurpose::NUMBER);
    startSeconds_.set_size_request(startFieldWidth, -1);
    startSeconds_.set_width_chars(5);
    startSeconds_.set_max_width_chars(5);
    Accessibility::label(startSeconds_, "Reset to (s)");
    startSeconds_.signal_changed().connect([this] { takeStartSeconds(); });
    loop_.add_css_class("quelvo-caption-1");
    Accessibility::label(loop_, "Loop");
    loop_.signal_toggled().connect([this] {
        // refresh() sets the check button too, which emits this signal; without the test the
        // owner's own value would go back to it as a user's change.
        if (updating_) return;
        actions_.setSimulatedLooping(loop_.get_active());
        actions_.configureSimulatedClock(false);
    });
    first->append(*resetLabel);
    first->append(startSeconds_);
    first->append(loop_);

    auto* second = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    for (Gtk::Button* button : {&runButton_, &resetButton_, &feedButton_}) {
        smallButton(*button);
        second->append(*button);
    }
    runButton_.add_css_class("primary");
    runButton_.signal_clicked().connect([this] {
        // Asks for the opposite of the last values shown. values_ stays as it is, so the label
        // turns only when the owner calls show() again.
        actions_.setSimulatedRunning(!values_.simulatedRunning);
        actions_.configureSimulatedClock(false);
    });
    resetButton_.signal_clicked().connect([this] { actions_.configureSimulatedClock(true); });
    feedButton_.signal_clicked().connect([this] {
        actions_.setSimulatedInterrupted(!values_.simulatedInterrupted);
        actions_.configureSimulatedClock(false);
    });
    simulatorRows_.append(*first);
    simulatorRows_.append(*second);
    append(simulatorRows_);
}

void ControllerClockControls::buildDiagnosticsRows() {
    for (Gtk::Button* button : {&diagnosticsButton_, &markFreezeButton_}) smallButton(*button);
    diagnosticsButton_.add_css_class("primary");
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    diagnosticsRow_.append(diagnosticsButton_);
    diagnosticsRow_.append(*spacer);
    diagnosticsRow_.append(markFreezeButton_);
    diagnosticsRow_.add_css_class("quelvo-caption-1");
    append(diagnosticsRow_);
    caption(freezeMarks_, "quelvo-caption-2");
    freezeMarks_.add_css_class("quelvo-secondary");
    append(freezeMarks_);

    diagnostics_.set_margin(diagnosticsPadding);
    diagnostics_.set_size_request(diagnosticsWidth, -1);
    popover_.set_child(diagnostics_);
    popover_.set_parent(diagnosticsRow_);
    diagnosticsButton_.signal_clicked().connect([this] { popover_.popup(); });
    markFreezeButton_.signal_clicked().connect([this] { actions_.markFreeze(); });
}

void ControllerClockControls::show(const Values& values) {
    values_ = values;
    refresh();
}

void ControllerClockControls::refresh() {
    const bool chosen = !values_.path.empty();
    const bool simulator =
        values_.diagnosticsEnabled && values_.path == ControllerClockInput::simulatorPath;
    picker_.update(devices_, values_.path, values_.diagnosticsEnabled);
    status_.set_visible(chosen);
    status_.set_text(values_.status);
    sourceNote_.set_visible(chosen);
    sourceNote_.set_text(simulator ? simulatorNote : controllerNote);

    simulatorRows_.set_visible(simulator);
    // Covers set_active() and set_text(), whose signals run before the calls return.
    updating_ = true;
    loop_.set_active(values_.simulatedLooping);
    // Numbers are compared, not texts, so "0480" stays as typed while the value is 480. An empty
    // or unreadable field counts as different and gets the stored value back.
    if (wholeNumber(startSeconds_.get_text()) != values_.simulatedStartSeconds) {
        startSeconds_.set_text(std::to_string(values_.simulatedStartSeconds));
    }
    updating_ = false;
    WidgetUpdates::label(runButton_, values_.simulatedRunning ? "Pause" : "Run");
    WidgetUpdates::label(feedButton_,
                         values_.simulatedInterrupted ? "Restore feed" : "Interrupt feed");

    diagnosticsRow_.set_visible(values_.diagnosticsEnabled);
    freezeMarks_.set_visible(values_.diagnosticsEnabled && values_.freezeMarks >= 1);
    freezeMarks_.set_text(fmt::format("Freeze markers: {}", values_.freezeMarks));
}

// Runs on each edit; text that is no whole number stays in the field and is not passed on. values_
// is updated at once so that a refresh() before the owner's next show(), such as one after a scan,
// does not put the old number over the typed one.
void ControllerClockControls::takeStartSeconds() {
    if (updating_) return;
    if (const auto seconds = wholeNumber(startSeconds_.get_text())) {
        values_.simulatedStartSeconds = *seconds;
        actions_.setSimulatedStartSeconds(*seconds);
    }
}

void ControllerClockControls::scanDevices() {
    // The listing reads a folder, so it runs on a thread of its own; the result comes back to
    // the main executor, where only the newest scan's is kept. The controls going first is seen
    // under the lock, before anything is posted.
    std::thread([listing = listing_, back = scanReturn_, scan = deviceRefresh_] {
        auto devices = listing.list();
        std::lock_guard guard(back->lock);
        if (!back->controls) return;
        back->main->post([back, scan, devices = std::move(devices)] {
            ControllerClockControls* controls = back->controls;
            // Checked again because time passes between posting and running. After one click on
            // refresh deviceRefresh_ is 1, so a late result of scan 0 is dropped.
            if (!controls || scan != controls->deviceRefresh_) return;
            controls->devices_ = devices;
            controls->refresh();
        });
    }).detach();
}

}  // namespace quelvo
