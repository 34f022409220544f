/*
 * A one-line summary of recording storage with a link. Both public constructors build the row
 * through the private one and then wire the link, either to a callback or to a named action. The
 * row keeps a reference to the storage state, which must outlive it, and rereads it in refresh.
 */
#include "views/components/StorageSummaryRow.hpp"

#include "model/RecordingStorageState.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/StorageStyle.hpp"

namespace quelvo {

StorageSummaryRow::StorageSummaryRow(const RecordingStorageState& storage,
                                     std::function<void()> open)
    : StorageSummaryRow(storage) {
    link_.signal_clicked().connect(std::move(open));
}

StorageSummaryRow::StorageSummaryRow(const RecordingStorageState& storage,
                                     const Glib::ustring& action)
    : StorageSummaryRow(storage) {
    // GTK looks the action up through the link's ancestors and greys the link out while the action
    // is disabled.
    link_.set_action_name(action);
}

StorageSummaryRow::StorageSummaryRow(const RecordingStorageState& storage)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8), storage_(storage) {
    add_css_class("quelvo-caption-1");
    set_valign(Gtk::Align::CENTER);
    QuelvoSymbols::show(icon_, "internaldrive");
    spacer_.set_hexpand(true);
    spacer_.set_size_request(4, -1);
    link_.add_css_class("quelvo-link");
    append(icon_);
    append(space_);
    append(spacer_);
    append(link_);
    // Either value can change the text or the tint, so both lead to the same refresh.
    for (auto* changed : {&storage.storageSpace().changed(), &storage.storageChecked().changed()}) {
        changed->connect(sigc::mem_fun(*this, &StorageSummaryRow::refresh));
    }
    refresh();
}

void StorageSummaryRow::refresh() {
    const bool checked = storage_.storageChecked().get();
    space_.set_text(checked ? storage_.storageSpace()->label() : "Checking recording storage…");
    // Attention counts only after a check; until then the row stays secondary, whatever the stored
    // space says.
    StorageStyle::tint(space_, checked && storage_.storageSpace()->needsAttention()
                                   ? StorageStyle::Tint::attention
                                   : StorageStyle::Tint::secondary);
}

}  // namespace quelvo
