/*
 * Connects a widget to file drops and reads files out of the dropped value. The target made by
 * attach accepts file lists as copies and hands the raw value to its callback, where singleFile or
 * firstFile can extract a file.
 */
#include "views/components/FileDrop.hpp"

#include <gdk/gdk.h>

#include <vector>

namespace quelvo::FileDrop {

namespace {

std::vector<Glib::RefPtr<Gio::File>> filesOf(const Glib::ValueBase& value) {
    std::vector<Glib::RefPtr<Gio::File>> files;
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value.gobj()));
    if (!list) return files;
    GSList* items = gdk_file_list_get_files(list);
    for (GSList* item = items; item; item = item->next) {
        // The list keeps its own reference to each file, so `true` takes another for the wrapper.
        // Only the list's nodes are freed below.
        files.push_back(Glib::wrap(G_FILE(item->data), true));
    }
    g_slist_free(items);
    return files;
}

}  // namespace

Glib::RefPtr<Gio::File> singleFile(const Glib::ValueBase& files) {
    const auto dropped = filesOf(files);
    // Two dropped files give null here, whereas firstFile would return the first.
    return dropped.size() == 1 ? dropped.front() : Glib::RefPtr<Gio::File>();
}

Glib::RefPtr<Gio::File> firstFile(const Glib::ValueBase& files) {
    const auto dropped = filesOf(files);
    return dropped.empty() ? Glib::RefPtr<Gio::File>() : dropped.front();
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
            // Hovering ends before the callback runs, whether or not it accepts the drop.
            hovering(false);
            return dropped(value);
        },
        false);
    widget.add_controller(target);
    return target;
}

}  // namespace quelvo::FileDrop
