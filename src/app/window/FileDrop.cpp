/*
 * Accepts file drops on a widget: attach() reports hovering and passes the dropped value on, while
 * singleFile() and isLocal() let a handler take a lone file and test that it has a local path.
 */
#include "window/FileDrop.hpp"

#include <gdk/gdk.h>

namespace quelvo::FileDrop {

Glib::RefPtr<Gio::File> singleFile(const Glib::ValueBase& files) {
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(files.gobj()));
    if (!list) return {};
    GSList* items = gdk_file_list_get_files(list);
    const bool single = items && !items->next;
    Glib::RefPtr<Gio::File> file;
    // The list still owns the file, so the wrapper takes a reference of its own.
    if (single) file = Glib::wrap(G_FILE(items->data), true);
    // Frees the list's links alone; the files belong to the boxed value.
    g_slist_free(items);
    return file;
}

bool isLocal(const Glib::RefPtr<Gio::File>& file) {
    return file && file->has_uri_scheme("file") && !file->get_path().empty();
}

Glib::RefPtr<Gtk::DropTarget> attach(Gtk::Widget& widget, std::function<void(bool)> hovering,
                                     std::function<bool(const Glib::ValueBase&)> dropped) {
    auto target = Gtk::DropTarget::create(GDK_TYPE_FILE_LIST, Gdk::DragAction::COPY);
    target->signal_enter().connect(
        [hovering](double, double) {
            hovering(true);
            return Gdk::DragAction::COPY;
        },
        false);
    target->signal_leave().connect([hovering] { hovering(false); });
    target->signal_drop().connect(
        [hovering, dropped](const Glib::ValueBase& value, double, double) {
            // Clears the hover state before the handler runs, whatever the handler returns.
            hovering(false);
            return dropped(value);
        },
        false);
    widget.add_controller(target);
    return target;
}

}  // namespace quelvo::FileDrop
