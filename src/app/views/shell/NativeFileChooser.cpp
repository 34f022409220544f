/*
 * Takes one file dialog from request to answer. `chooseFile` builds the dialog and connects its
 * response; `answer` turns that response into a choice, frees the place for the next dialog and
 * only then calls back. `panel_` doubles as the mark that a dialog is open.
 */
#include "views/shell/NativeFileChooser.hpp"

#include <string>
#include <utility>

namespace quelvo {

namespace {

// The request's explanation above the files, when its title leaves it unsaid.
void explain(Gtk::FileChooserDialog& panel, const std::string& message) {
    auto& text = *Gtk::make_managed<Gtk::Label>(message);
    text.set_wrap(true);
    text.set_max_width_chars(72);
    text.set_xalign(0);
    text.set_margin(12);
    text.set_margin_bottom(6);
    panel.get_content_area()->prepend(text);
}

}  // namespace

FileChoice NativeFileChooser::answerOf(int response, const Glib::RefPtr<Gio::File>& file) {
    // Closing the dialog by its window frame counts as cancelling too, since its response is not
    // ACCEPT either.
    if (response != Gtk::ResponseType::ACCEPT) return std::nullopt;
    std::string path = file ? file->get_path() : "";
    if (path.empty()) return FileChoice::failure();
    return FileChoice(std::move(path));
}

std::filesystem::path NativeFileChooser::documentsFolder() {
    const std::string documents = Glib::get_user_special_dir(Glib::UserDirectory::DOCUMENTS);
    std::error_code error;
    if (!documents.empty() && std::filesystem::is_directory(documents, error)) return documents;
    return Glib::get_home_dir();
}

NativeFileChooser::~NativeFileChooser() {
    // Disconnecting first keeps a late response from reaching a chooser that is going away; the
    // pending choice is dropped without being called.
    answer_.disconnect();
    if (panel_) panel_->hide();
}

void NativeFileChooser::chooseFile(Request request, Choice choice) {
    if (panel_) {
        // This answer comes before `chooseFile` returns, while a dialog's answer comes later from
        // its signal, so callers must cope with both.
        choice(std::nullopt);
        return;
    }
    const auto action =
        request.save ? Gtk::FileChooser::Action::SAVE : Gtk::FileChooser::Action::OPEN;
    const bool titled = !request.title.empty();
    // Without a title the message takes its place, and `explain` is then skipped so that the text
    // does not appear twice.
    panel_ =
        std::make_unique<Gtk::FileChooserDialog>(titled ? request.title : request.message, action);
    if (Gtk::Window* parent = parent_()) panel_->set_transient_for(*parent);
    panel_->set_modal(true);
    panel_->set_hide_on_close(true);
    panel_->add_button("Cancel", Gtk::ResponseType::CANCEL);
    panel_->add_button(request.save ? "Save" : "Choose", Gtk::ResponseType::ACCEPT);
    panel_->set_default_response(Gtk::ResponseType::ACCEPT);
    if (titled) explain(*panel_, request.message);
    panel_->set_select_multiple(false);
    if (request.save) {
        panel_->set_current_folder(
            Gio::File::create_for_path(lastSaveFolder_.value_or(documentsFolder()).string()));
        // GTK accepts a proposed name only for a dialog in save mode.
        panel_->set_current_name(request.proposedName);
    }
    auto filter = Gtk::FileFilter::create();
    for (const std::string& type : request.mediaTypes) filter->add_mime_type(type);
    panel_->set_filter(filter);
    answer_ =
        panel_->signal_response().connect([this, choice = std::move(choice), save = request.save](
                                              int response) { answer(response, choice, save); });
    panel_->present();
}

// The panel goes once its signal has returned; the choice runs last, as it may open the next.
void NativeFileChooser::answer(int response, const Choice& choice, bool save) {
    // `choice` refers into the handler's own captures, which disconnecting may destroy. The copy
    // has to be made first, and `choice` is not to be touched after that.
    Choice finish = choice;
    answer_.disconnect();
    // Moving the dialog out empties `panel_`, so `finish` can open another one. The pointer is
    // shared because the idle handler's lambda must be copyable.
    std::shared_ptr<Gtk::FileChooserDialog> panel(std::move(panel_));
    FileChoice chosen = answerOf(response, panel->get_file());
    // Only a save moves the remembered folder: after saving /media/disk/a.mov the next save starts
    // in /media/disk, whatever was opened in between.
    if (save && chosen) lastSaveFolder_ = chosen->parent_path();
    panel->hide();
    Glib::signal_idle().connect_once([panel]() mutable { panel.reset(); });
    finish(std::move(chosen));
}

}  // namespace quelvo
