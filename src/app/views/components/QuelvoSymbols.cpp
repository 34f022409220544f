/*
 * Turns symbol names into themed icon names and puts them in images. iconName does the lookup and
 * image and show build on it, so the fallback and its warning apply to both. The only state is the
 * set of names already warned about, which lasts as long as the process.
 */
#include "views/components/QuelvoSymbols.hpp"

#include <glib.h>

#include <set>
#include <utility>

namespace quelvo {

namespace {

// Icon names stand here without their ending, because iconName appends "-symbolic": "trash"
// becomes "user-trash-symbolic". Several symbols may share an icon, so the table cannot be read
// backwards; "1.circle" and "4.circle" both give "radio", and the digit is lost. The search takes
// the first match, so a second row for the same symbol would have no effect.
constexpr std::pair<std::string_view, std::string_view> icons[] = {
    {"1.circle", "radio"},
    {"1.circle.fill", "radio-checked"},
    {"2.circle", "radio"},
    {"2.circle.fill", "radio-checked"},
    {"3.circle", "radio"},
    {"3.circle.fill", "radio-checked"},
    {"4.circle", "radio"},
    {"4.circle.fill", "radio-checked"},
    {"arrow.clockwise", "view-refresh"},
    {"arrow.counterclockwise.circle", "edit-undo"},
    {"arrow.triangle.2.circlepath", "media-playlist-repeat"},
    {"arrow.up.right.square", "send-to"},
    {"building.2", "user-home"},
    {"checkmark", "object-select"},
    {"checkmark.circle.fill", "emblem-ok"},
    {"checkmark.shield", "security-high"},
    {"checkmark.shield.fill", "security-high"},
    {"chevron.down", "go-down"},
    {"chevron.left", "go-previous"},
    {"chevron.right", "go-next"},
    {"chevron.up", "go-up"},
    {"circle", "radio"},
    {"clock", "preferences-system-time"},
    {"cloud", "weather-overcast"},
    {"doc.on.doc", "edit-copy"},
    {"ellipsis", "view-more"},
    {"exclamationmark.circle.fill", "dialog-error"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"film.stack", "folder-videos"},
    {"folder", "folder"},
    {"gearshape", "emblem-system"},
    {"hourglass", "content-loading"},
    {"info.circle", "dialog-information"},
    {"internaldrive", "drive-harddisk"},
    {"internaldrive.fill", "drive-harddisk"},
    {"key.fill", "dialog-password"},
    {"link", "insert-link"},
    {"lock.shield", "channel-secure"},
    {"mic.fill", "audio-input-microphone"},
    {"mic.slash.fill", "microphone-disabled"},
    {"number", "input-dialpad"},
    {"person.3", "system-users"},
    {"photo", "image-x-generic"},
    {"photo.badge.plus", "insert-image"},
    {"photo.on.rectangle", "insert-image"},
    {"play.circle.fill", "media-playback-start"},
    {"play.rectangle", "video-x-generic"},
    {"plus.rectangle", "list-add"},
    {"record.circle", "media-record"},
    {"speaker.slash.fill", "audio-volume-muted"},
    {"speaker.wave.2", "audio-volume-high"},
    {"speaker.wave.2.fill", "audio-volume-high"},
    {"square.and.arrow.up", "document-send"},
    {"stop.circle.fill", "media-playback-stop"},
    {"trash", "user-trash"},
    {"tv", "video-display"},
    {"video", "camera-video"},
    {"waveform", "audio-input-microphone"},
    {"wifi", "network-wireless"},
    {"xmark", "window-close"},
};

// Each unmapped name is told once: views refresh five times a second.
void warnUnmapped(std::string_view symbol) {
    static std::set<std::string, std::less<>> warned;
    // The insertion doubles as the test: its second value is false when the name was already in
    // the set.
    if (!warned.insert(std::string(symbol)).second) return;
    // The length is passed along because a string_view need not end in a zero byte.
    g_log("Quelvo", G_LOG_LEVEL_WARNING,
          "No icon for the symbol \"%.*s\"; it shows a question mark.", int(symbol.size()),
          symbol.data());
}

}  // namespace

std::string QuelvoSymbols::iconName(std::string_view symbol) {
    for (const auto& [name, icon] : icons) {
        if (name == symbol) return std::string(icon) + "-symbolic";
    }
    warnUnmapped(symbol);
    return fallbackIcon;
}

// An empty symbol is looked up like any other here and so gives the question mark; show is the one
// that treats it as no image.
Gtk::Image& QuelvoSymbols::image(std::string_view symbol) {
    auto& image = *Gtk::make_managed<Gtk::Image>();
    image.set_from_icon_name(iconName(symbol));
    return image;
}

void QuelvoSymbols::show(Gtk::Image& image, std::string_view symbol) {
    if (symbol.empty()) {
        if (image.get_storage_type() != Gtk::Image::Type::EMPTY) image.clear();
        return;
    }
    // The comparison is between icons, not symbols: going from "speaker.wave.2" to
    // "speaker.wave.2.fill" changes nothing, as both give the same icon.
    const std::string icon = iconName(symbol);
    // The storage type is tested first, since an image holding something other than a named icon
    // has no icon name to compare.
    if (image.get_storage_type() != Gtk::Image::Type::ICON_NAME ||
        image.get_icon_name().raw() != icon) {
        image.set_from_icon_name(icon);
    }
}

}  // namespace quelvo
