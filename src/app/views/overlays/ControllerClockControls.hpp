#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Executor.hpp"
#include "platform/SerialDeviceListing.hpp"
#include "views/overlays/ClockSourcePicker.hpp"
#include "views/overlays/ScoreboardDiagnosticsView.hpp"

namespace quelvo {

// The overlay panel's clock block: the clock source with its status and, with scoreboard
// diagnostics, the simulated console's controls, the freeze marks and the diagnostics popover.
// It reads the values its owner gives and asks its owner for every change.
class ControllerClockControls : public Gtk::Box {
  public:
    // The model's clock values the controls show.
    struct Values {
        std::string path;
        std::string status;
        bool diagnosticsEnabled = false;
        int simulatedStartSeconds = 480;
        bool simulatedLooping = true;
        bool simulatedRunning = false;
        bool simulatedInterrupted = false;
        std::int64_t freezeMarks = 0;
    };
    // What the controls ask of the model.
    struct Actions {
        std::function<void(const std::string&)> choosePath;
        std::function<void(int)> setSimulatedStartSeconds;
        std::function<void(bool)> setSimulatedLooping;
        std::function<void(bool)> setSimulatedRunning;
        std::function<void(bool)> setSimulatedInterrupted;
        std::function<void(bool reset)> configureSimulatedClock;
        std::function<void()> markFreeze;
    };

    static constexpr const char* controllerNote = "Daktronics basketball · clock only";
    static constexpr const char* simulatorNote = "Simulated clock · not a controller connection";

    // Lists `devices` once on showing and again on every refresh, off the main thread; each
    // listing comes back through `main`, which must outlive the controls.
    ControllerClockControls(Executor& main, Actions actions, SerialDeviceListing devices = {});
    ~ControllerClockControls() override;

    void show(const Values& values);

    // The popover's content, for the owner to fill and to hear.
    ScoreboardDiagnosticsView& diagnostics() { return diagnostics_; }
    Gtk::Popover& diagnosticsPopover() { return popover_; }
    ClockSourcePicker& picker() { return picker_; }
    const std::vector<std::string>& devices() const { return devices_; }

  private:
    void buildClockRow();
    void buildSimulatorRows();
    void buildDiagnosticsRows();
    void scanDevices();
    void takeStartSeconds();
    void refresh();

    Actions actions_;
    const SerialDeviceListing listing_;
    Values values_;
    std::vector<std::string> devices_;
    std::uint64_t deviceRefresh_ = 0;
    // Where a scan's thread hands its listing back; it finds no controls once they are gone.
    struct ScanReturn {
        std::mutex lock;
        Executor* main;
        ControllerClockControls* controls;
    };
    std::shared_ptr<ScanReturn> scanReturn_;
    bool updating_ = false;

    Gtk::Box clockRow_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Label clockLabel_{"Clock"};
    ClockSourcePicker picker_;
    Gtk::Button refreshButton_;
    Gtk::Label status_;
    Gtk::Label sourceNote_;
    Gtk::Box simulatorRows_{Gtk::Orientation::VERTICAL, 6};
    Gtk::Entry startSeconds_;
    Gtk::CheckButton loop_{"Loop"};
    Gtk::Button runButton_;
    Gtk::Button resetButton_{"Reset"};
    Gtk::Button feedButton_;
    Gtk::Box diagnosticsRow_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Button diagnosticsButton_{"Score diagnostics"};
    Gtk::Button markFreezeButton_{"Mark freeze"};
    Gtk::Label freezeMarks_;
    Gtk::Popover popover_;
    ScoreboardDiagnosticsView diagnostics_;
};

}  // namespace quelvo
