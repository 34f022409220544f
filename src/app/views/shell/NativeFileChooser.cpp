#include "views/shell/NativeFileChooser.hpp"

#include <string>
#include <utility>

namespace quelvo {

FileChoice NativeFileChooser::answerOf(int response, const Glib::RefPtr<Gio::File>& file) {
    if (response != Gtk::ResponseType::ACCEPT) return std::nullopt;
    std::string path = file ? file->get_path() : "";
    if (path.empty()) return FileChoice::failure();
    return FileChoice(std::move(path));
}

NativeFileChooser::~NativeFileChooser() {
    answer_.disconnect();
    if (panel_) panel_->hide();
}

void NativeFileChooser::chooseFile(Request request, Choice choice) {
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
        Glib::RefPtr<Gtk::FileChooserNative> panel = std::exchange(panel_, nullptr);
        FileChoice chosen = answerOf(response, panel->get_file());
        panel->hide();
        choice(std::move(chosen));
    });
    panel_->show();
}

}  // namespace quelvo
