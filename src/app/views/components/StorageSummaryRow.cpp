#include "views/components/StorageSummaryRow.hpp"

#include "model/RecordingStorageState.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/StorageStyle.hpp"

namespace quelvo {

StorageSummaryRow::StorageSummaryRow(QuelvoModel& model, std::function<void()> open)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8), model_(model) {
    add_css_class("quelvo-caption-1");
    set_valign(Gtk::Align::CENTER);
    QuelvoSymbols::show(icon_, "internaldrive");
    spacer_.set_hexpand(true);
    spacer_.set_size_request(4, -1);
    storage_.add_css_class("quelvo-link");
    storage_.signal_clicked().connect(std::move(open));
    append(icon_);
    append(space_);
    append(spacer_);
    append(storage_);
    const RecordingStorageState& storage = model_.storage();
    for (auto* changed : {&storage.storageSpace().changed(), &storage.storageChecked().changed()}) {
        changed->connect(sigc::mem_fun(*this, &StorageSummaryRow::refresh));
    }
    refresh();
}

void StorageSummaryRow::refresh() {
    const RecordingStorageState& storage = model_.storage();
    const bool checked = storage.storageChecked().get();
    space_.set_text(checked ? storage.storageSpace()->label() : "Checking recording storage…");
    StorageStyle::tint(space_, checked && storage.storageSpace()->needsAttention()
                                   ? StorageStyle::Tint::attention
                                   : StorageStyle::Tint::secondary);
}

}  // namespace quelvo
