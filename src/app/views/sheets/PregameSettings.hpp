#pragma once

#include <gtkmm.h>

#include <memory>

#include "model/WebPregameSource.hpp"
#include "views/components/ProgramPreview.hpp"

namespace quelvo {

class BroadcastState;
class ContentControls;
class ProgramControl;

// The broadcast settings' waiting-screen block: the kind (the default slate or a web page), the
// page's address, "Preview page" and "Close preview", and the captured page once it is ready.
// It keeps no state of its own and is drawn again on every change of the model or the source.
class PregameSettings : public Gtk::Box {
  public:
    // The program and the broadcast only lock the block, while the waiting screen is on the
    // program or the broadcast is being updated.
    PregameSettings(ContentControls& content, WebPregameSource& source,
                    const ProgramControl& program, const BroadcastState& broadcast);

    Gtk::DropDown& picker() { return picker_; }
    Gtk::Entry& address() { return address_; }
    Gtk::Button& previewButton() { return preview_; }
    Gtk::Button& closeButton() { return close_; }
    // The live preview while the page is ready; null otherwise.
    ProgramPreview* pagePreview() { return pagePreview_.get(); }

  private:
    void refresh();
    void showPreview(bool shown);
    bool locked() const;

    ContentControls& content_;
    WebPregameSource& source_;
    const ProgramControl& program_;
    const BroadcastState& broadcast_;
    bool updating_ = false;
    Gtk::Box kindRow_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Label kindLabel_{"Waiting screen"};
    Glib::RefPtr<Gtk::StringList> titles_ = Gtk::StringList::create({});
    Gtk::DropDown picker_;
    Gtk::Entry address_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Button preview_;
    Gtk::Button close_{"Close preview"};
    Gtk::AspectFrame previewFrame_{0.5, 0.5, 16.0f / 9.0f, false};
    std::unique_ptr<ProgramPreview> pagePreview_;
};

}  // namespace quelvo
