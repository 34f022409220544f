/*
 * Shows the platform's file dialog and hands the chosen path, or nothing, to the caller's
 * function. panel_ is set while a dialog is open, both to keep it alive and to hold back a second
 * one.
 */
#include "shell/NativeFileChooser.hpp"

#include <optional>
#include <utility>

namespace quelvo {

NativeFileChooser::~NativeFileChooser() {
    // Disconnected before hiding, so a late response cannot call into a destroyed object.
    answer_.disconnect();
    if (panel_) panel_->hide();
}

void NativeFileChooser::chooseFile(Request request, Choice choice) {
    // One dialog at a time: a second request is answered at once with no file, and the open dialog
    // stays.
    if (panel_) {
        choice(std::nullopt);
        return;
    }
    Gtk::Window* parent = parent_();
    const auto action =
        request.save ? Gtk::FileChooser::Action::SAVE : Gtk::FileChooser::Action::OPEN;
    const char* accept = request.save ? "Save" : "Choose";
    panel_ =
        parent ? Gtk::FileChooserNative::create(request.message, *parent, action, accept, "Cancel")
               : Gtk::FileChooserNative::create(request.message, action, accept, "Cancel");
    panel_->set_modal(true);
    panel_->set_select_multiple(false);
    if (request.save) panel_->set_current_name(request.proposedName);
    auto filter = Gtk::FileFilter::create();
    for (const std::string& type : request.mediaTypes) filter->add_mime_type(type);
    panel_->set_filter(filter);
    answer_ = panel_->signal_response().connect([this, choice = std::move(choice)](int response) {
        // Cleared before `choice` runs, so that function may ask for another file. The local
        // reference keeps the dialog alive until the handler ends.
        Glib::RefPtr<Gtk::FileChooserNative> panel = std::exchange(panel_, nullptr);
        std::optional<std::filesystem::path> chosen;
        // A file of another place (a network share without a local path) is none to use.
        if (auto file = panel->get_file(); response == Gtk::ResponseType::ACCEPT && file) {
            if (std::string path = file->get_path(); !path.empty()) chosen = path;
        }
        panel->hide();
        choice(std::move(chosen));
    });
    panel_->show();
}

}  // namespace quelvo
