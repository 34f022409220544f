#pragma once

#include <gtkmm.h>

#include <functional>

namespace quelvo::FileDrop {

// The one file of a dropped file list; none when it holds none or more than one.
Glib::RefPtr<Gio::File> singleFile(const Glib::ValueBase& files);
// The first file of a dropped file list; none when it holds none.
Glib::RefPtr<Gio::File> firstFile(const Glib::ValueBase& files);
// Whether the file is on this computer's file system (a "file:" address with a path).
bool isLocal(const Glib::RefPtr<Gio::File>& file);
// A target on `widget` for dragged file lists: `hovering` follows a drag over it, and `dropped`
// takes the list and says whether it was taken.
Glib::RefPtr<Gtk::DropTarget> attach(Gtk::Widget& widget, std::function<void(bool)> hovering,
                                     std::function<bool(const Glib::ValueBase&)> dropped);

}  // namespace quelvo::FileDrop
