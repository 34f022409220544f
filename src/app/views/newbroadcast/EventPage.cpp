/*
 * Builds the event step: title, type, sport or subject, subtitle, venue and date. Each control
 * starts from the draft and writes its changes back through editDraft(). The flow's change signal
 * runs refresh(), which swaps the sport list and the subject field to suit the event type. The
 * text fields are not refilled from the draft after that.
 */
#include "views/newbroadcast/EventPage.hpp"

#include <algorithm>
#include <iterator>

#include "games/BroadcastSport.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

namespace {

// The titles follow the order of allBroadcastSports, because the drop-down's index is used as a
// position in that list.
Glib::RefPtr<Gtk::StringList> sportTitles() {
    std::vector<Glib::ustring> titles;
    for (BroadcastSport sport : allBroadcastSports) titles.push_back(title(sport));
    return Gtk::StringList::create(titles);
}

}  // namespace

EventPage::EventPage(NewBroadcastFlow& flow)
    : flow_(flow),
      eventType_(
          "Event type", {"Sports", "Other event"}, flow.draft().isSport ? 0 : 1,
          [&flow](int index) {
              // Index 0 is "Sports" and 1 is "Other event", matching the order of the labels and
              // the starting index above; reordering the labels means changing both.
              flow.editDraft([&](BroadcastSetupDraft& d) { d.isSport = index == 0; });
          },
          280),
      date_(flow) {
    SheetParts::page(*this, 16);
    const BroadcastSetupDraft& draft = flow.draft();
    // Turns a setter for one draft field into the callback a text field expects. The setter is
    // copied into the callback, which outlives this constructor, and only the flow is held by
    // reference.
    const auto edit = [&flow](auto apply) {
        return [&flow, apply](std::string text) {
            flow.editDraft([&](BroadcastSetupDraft& d) { apply(d, std::move(text)); });
        };
    };
    append(SheetParts::text("What are you broadcasting?", {"quelvo-headline"}));
    append(SheetParts::labeled(
        "Title", SheetParts::field(
                     "e.g. Northfield vs Lakeside", "Title", draft.title,
                     edit([](BroadcastSetupDraft& d, std::string t) { d.title = std::move(t); }))));
    append(eventType_);

    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 16);
    row.set_valign(Gtk::Align::START);
    sport_.set_model(sportTitles());
    const auto sports = allBroadcastSports;
    // The position in the list is the index to select: the third sport gives 2. This happens
    // before the handler is connected, so it does not edit the draft.
    sport_.set_selected(static_cast<guint>(
        std::distance(sports.begin(), std::find(sports.begin(), sports.end(), draft.sport))));
    Accessibility::label(sport_, "Sport");
    sport_.property_selected().signal_changed().connect([this, sports] {
        const guint index = sport_.get_selected();
        // With nothing selected GTK reports the largest guint value, which would read far beyond
        // the list; the draft then keeps its sport.
        if (index >= sports.size()) return;
        flow_.editDraft([&](BroadcastSetupDraft& d) { d.sport = sports[index]; });
    });
    // Both fields are built whatever the type, and the pointers are kept for refresh(). Switching
    // the type back and forth therefore loses no input.
    sportField_ = &SheetParts::labeled("Sport", sport_);
    subjectField_ = &SheetParts::labeled(
        "Subject", SheetParts::field("e.g. Senior celebration", "Subject", draft.subject,
                                     edit([](BroadcastSetupDraft& d, std::string t) {
                                         d.subject = std::move(t);
                                     })));
    row.append(*sportField_);
    row.append(*subjectField_);
    row.append(SheetParts::labeled(
        "Division / age / subtitle",
        SheetParts::field("Optional \u00B7 e.g. Girls Junior Varsity", "Division / age / subtitle",
                          draft.subtitle, edit([](BroadcastSetupDraft& d, std::string t) {
                              d.subtitle = std::move(t);
                          }))));
    append(row);
    append(SheetParts::labeled(
        "Venue", SheetParts::field(
                     "Venue or address (optional)", "Venue", draft.venue,
                     edit([](BroadcastSetupDraft& d, std::string t) { d.venue = std::move(t); }))));
    append(date_);
    // Signals only tell of later changes, so refresh() is also called once to hide the field that
    // doesn't fit the starting type.
    flow.changed.connect(sigc::mem_fun(*this, &EventPage::refresh));
    refresh();
}

// Only the control of the chosen type shows; the draft keeps both the sport and the subject.
void EventPage::refresh() {
    sportField_->set_visible(flow_.draft().isSport);
    subjectField_->set_visible(!flow_.draft().isSport);
}

}  // namespace quelvo
