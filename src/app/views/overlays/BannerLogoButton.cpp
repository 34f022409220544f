/*
 * Draws a logo, or a symbol in its place, under a badge that tells whether the logo is switched
 * on. show() takes both values from the caller and passes a changed logo to showPicture(), which
 * gets the pixels from textureOf() and picks picture or symbol. A click changes nothing here by
 * itself; the badge follows the next show().
 */
#include "views/overlays/BannerLogoButton.hpp"

#include "media/LogoImage.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

namespace {

// The logo's pixels, or none for a file the logo reader refuses (damaged, not PNG or JPEG, too
// large): the size is checked before any pixel is allocated.
Glib::RefPtr<Gdk::Texture> textureOf(const LogoFile& logo) {
    try {
        const LogoImage image = LogoImage::decode(logo.bytes());
        const auto& pixels = image.pixels();
        // Glib::Bytes copies the pixels, so the texture outlives the local image. Rows have no
        // padding: at four bytes a pixel, a width of 100 gives a stride of 400.
        auto bytes = Glib::Bytes::create(pixels.data(), pixels.size() * sizeof(pixels[0]));
        return Gdk::MemoryTexture::create(int(image.width()), int(image.height()),
                                          Gdk::MemoryTexture::Format::B8G8R8A8_PREMULTIPLIED, bytes,
                                          image.width() * sizeof(pixels[0]));
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

BannerLogoButton::BannerLogoButton() {
    box_.set_size_request(30, 28);
    box_.set_halign(Gtk::Align::START);
    picture_.set_content_fit(Gtk::ContentFit::CONTAIN);
    picture_.set_can_shrink(true);
    picture_.set_size_request(30, 28);
    QuelvoSymbols::show(placeholder_, "photo");
    placeholder_.add_css_class("quelvo-secondary");
    placeholder_.set_size_request(30, 28);
    box_.append(picture_);
    box_.append(placeholder_);
    badge_.add_css_class("quelvo-logo-badge");
    badge_.set_halign(Gtk::Align::END);
    badge_.set_valign(Gtk::Align::END);
    badge_.set_can_target(false);
    layers_.set_child(box_);
    layers_.add_overlay(badge_);
    layers_.set_size_request(40, 28);
    set_child(layers_);
    add_css_class("quelvo-banner-logo");
    set_hexpand(false);
    set_halign(Gtk::Align::START);
    Accessibility::label(*this, "Show team logo");
    show(std::nullopt, false);
}

void BannerLogoButton::show(const std::optional<LogoFile>& logo, bool showLogo) {
    // An empty logo equals the initial shown_, so decoded_ is what lets the constructor's first
    // call through to set up the symbol.
    if (!decoded_ || logo != shown_) showPicture(logo);
    QuelvoSymbols::show(badge_, showLogo ? "checkmark.circle.fill" : "circle");
    WidgetUpdates::cssClass(badge_, "open", !showLogo);
    set_sensitive(logo.has_value());
    Accessibility::value(*this, showLogo ? "Checked" : "Unchecked");
}

// Decoded once per logo, not on every redraw.
void BannerLogoButton::showPicture(const std::optional<LogoFile>& logo) {
    shown_ = logo;
    // Set whether or not decoding succeeds, so an unreadable file is not tried again on each
    // show().
    decoded_ = true;
    auto texture = logo ? textureOf(*logo) : nullptr;
    picture_.set_paintable(texture);
    picture_.set_visible(bool(texture));
    placeholder_.set_visible(!texture);
}

}  // namespace quelvo
