/*
 * Shows the draft's date on a menu button and edits it through a calendar and two spin buttons in
 * its popover. Traffic runs both ways: refresh() splits the draft's time into local parts for the
 * controls, and choose() joins the controls into a time for the draft. The showing_ flag keeps the
 * first from setting off the second.
 */
#include "views/newbroadcast/BroadcastDatePicker.hpp"

#include <ctime>

#include "views/components/Accessibility.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

namespace {

std::tm localParts(SystemTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

BroadcastDatePicker::BroadcastDatePicker(NewBroadcastFlow& flow)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 10),
      flow_(flow),
      hour_(Gtk::Adjustment::create(0, 0, 23, 1, 1)),
      minute_(Gtk::Adjustment::create(0, 0, 59, 1, 5)) {
    set_valign(Gtk::Align::CENTER);
    // A caption beside its button: never wrapped under itself.
    auto& caption = SheetParts::text("Date & time", {"quelvo-callout", "quelvo-secondary"});
    caption.set_wrap(false);
    append(caption);
    Accessibility::label(shown_, "Date & time");
    Accessibility::label(hour_, "Hour");
    Accessibility::label(minute_, "Minute");
    auto& time = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    time.append(hour_);
    time.append(minute_);
    choice_.append(calendar_);
    choice_.append(time);
    popover_.set_child(choice_);
    shown_.set_popover(popover_);
    append(shown_);
    auto& now = *Gtk::make_managed<Gtk::Button>("Now");
    now.signal_clicked().connect([&flow] { flow.setDateToNow(); });
    append(now);
    calendar_.signal_day_selected().connect([this] { choose(); });
    hour_.signal_value_changed().connect([this] { choose(); });
    minute_.signal_value_changed().connect([this] { choose(); });
    flow.changed.connect(sigc::mem_fun(*this, &BroadcastDatePicker::refresh));
    refresh();
}

void BroadcastDatePicker::refresh() {
    const SystemTime date = flow_.draft().date;
    shown_.set_label(localDateTimeText(date));
    const std::tm local = localParts(date);
    // Setting the controls emits the same signals as the operator's input. Unguarded, a move from
    // 9 May 18:30 to 10 May 09:15 would run choose() after the day alone and put 10 May 18:30 into
    // the draft.
    showing_ = true;
    calendar_.select_day(Glib::DateTime::create_local(local.tm_year + 1900, local.tm_mon + 1,
                                                      local.tm_mday, 0, 0, 0));
    hour_.set_value(local.tm_hour);
    minute_.set_value(local.tm_min);
    showing_ = false;
}

// The chosen day, hour and minute in local time, whole minutes.
void BroadcastDatePicker::choose() {
    if (showing_) return;
    const Glib::DateTime day = calendar_.get_date();
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2;
    // refresh() adds both offsets back.
    local.tm_year = day.get_year() - 1900;
    local.tm_mon = day.get_month() - 1;
    local.tm_mday = day.get_day_of_month();
    local.tm_hour = hour_.get_value_as_int();
    local.tm_min = minute_.get_value_as_int();
    // A negative value lets mktime() work out whether daylight saving time applies on that day;
    // the 0 left by the initialiser would claim standard time.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // -1 is how mktime() reports failure, so the draft keeps its date.
    if (seconds == -1) return;
    flow_.editDraft(
        [&](BroadcastSetupDraft& d) { d.date = std::chrono::system_clock::from_time_t(seconds); });
}

}  // namespace quelvo
