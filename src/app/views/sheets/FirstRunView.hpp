#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "model/FirstRunChecklist.hpp"

namespace quelvo {

class DefaultsStore;
class RecordingStorageState;
class WindowRequests;
struct CaptureAuthorizations;

// The first-run checklist sheet: install location, camera and microphone access, recording
// space and the two rehearsal confirmations. Its checks are read anew at each refresh.
class FirstRunView final : public Gtk::Box {
  public:
    using InstallTest = std::function<bool()>;

    // The model's own operations the sheet calls; the composer binds them.
    struct Operations {
        // The recording volume's free space in whole gigabytes, once it has been read.
        std::function<std::optional<std::int64_t>()> freeRecordingDiskGB;
        // Asks for the camera and microphone not asked about yet, then calls its argument.
        std::function<void(std::function<void()>)> requestCaptureAccess;
    };

    // The confirmations are kept in `defaults`; `window` closes the sheet; `asked` holds how the
    // last capture asked for went.
    FirstRunView(DefaultsStore& defaults, WindowRequests& window, RecordingStorageState& storage,
                 const CaptureAuthorizations& asked, Operations operations, InstallTest installed);
    ~FirstRunView() override;

    // Reads the access answers and the free space again.
    void refresh();
    Gtk::Button& allowAccess() { return allow_; }
    Gtk::Button& finish() { return finish_; }
    Gtk::CheckButton& recordingReviewed() { return recordingReviewed_; }
    Gtk::CheckButton& recoveryReviewed() { return recoveryReviewed_; }

  private:
    struct CheckRow {
        Gtk::Box box{Gtk::Orientation::HORIZONTAL, 12};
        Gtk::Image mark;
        Gtk::Box lines{Gtk::Orientation::VERTICAL, 3};
        Gtk::Label title;
        Gtk::Label detail;
    };

    void buildRow(CheckRow& row, const std::string& title);
    void showRow(CheckRow& row, const std::string& detail, bool done);
    void buildList();
    void buildFooter();
    void requestAccess();
    void takeFreeSpace();
    FirstRunChecklist::Checks checks() const;
    void redraw();

    DefaultsStore& defaults_;
    WindowRequests& window_;
    RecordingStorageState& storage_;
    const CaptureAuthorizations& asked_;
    Operations operations_;
    InstallTest installed_;
    bool cameraAllowed_ = false;
    bool microphoneAllowed_ = false;
    std::optional<std::int64_t> freeGB_;
    bool requestingPermission_ = false;
    // Lets a late access answer know the sheet is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Gtk::ScrolledWindow scroller_;
    Gtk::Box list_{Gtk::Orientation::VERTICAL, 18};
    CheckRow install_;
    Gtk::Box accessLine_{Gtk::Orientation::HORIZONTAL, 12};
    CheckRow access_;
    Gtk::Button allow_{"Allow access…"};
    Gtk::Label privacyNote_;
    CheckRow space_;
    Gtk::CheckButton recordingReviewed_{
        "I played a test recording and checked picture, sound and sync"};
    Gtk::CheckButton recoveryReviewed_{
        "I know how to reconnect an input and find saved recordings"};
    Gtk::Box footer_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button refresh_{"Refresh checks"};
    Gtk::Button continue_{"Continue setup in Quelvo"};
    Gtk::Button finish_{"Finish checklist"};
    sigc::connection activeWatch_;
};

}  // namespace quelvo
