/*
 * Drives a real WebKit web view from test code by making its asynchronous calls look blocking: a
 * call gets a pointer to a record on the caller's stack, and the main loop is turned until the
 * callback marks that record done. The text and click helpers are small scripts sent through the
 * same script runner, and both picture writers take their page image from one snapshot helper. The
 * session helpers at the end decide where requests go and which certificate is accepted, so they
 * belong before the first load.
 */
#include "app/views/scorekeeper/WebViewProbe.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/views/ViewProbe.hpp"

namespace quelvo::view_test {

// A script that throws still comes back as an answer, with its message in `error`. A body that
// returns nothing gives an answer with neither field set, because JSON leaves out an undefined
// value.
PageAnswer runInPage(WebKitWebView* view, const std::string& body) {
    struct Call {
        PageAnswer answer;
        bool done = false;
    } call;
    // The inner async function lets `body` use both `return` and `await`, and awaiting it inside
    // the try also catches a rejected promise.
    const std::string wrapped = "try { return { value: await (async () => { " + body +
                                " })() }; } catch (e) { return { error: (e && e.message) || "
                                "String(e) }; }";
    // The length -1 means the text ends at its null character. With no world named, the script
    // runs in the page's own world and sees the page's globals.
    webkit_web_view_call_async_javascript_function(
        view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* into = static_cast<Call*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            if (value) {
                gchar* text = jsc_value_to_json(value, 0);
                const nlohmann::json answer =
                    text ? nlohmann::json::parse(text) : nlohmann::json::object();
                g_free(text);
                g_object_unref(value);
                if (answer.contains("value")) into->answer.value = answer["value"];
                if (answer.contains("error")) into->answer.error = answer["error"];
            } else {
                into->answer.error = error ? error->message : "no answer";
            }
            if (error) g_error_free(error);
            into->done = true;
        },
        &call);
    iterateUntil([&] { return call.done; }, 60);
    EXPECT_TRUE(call.done) << body;
    return call.answer;
}

bool pageShows(WebKitWebView* view, const std::string& selector, const std::string& text) {
    // The selector lands between single quotes here but between double quotes in clickInPage, so
    // it must not hold the surrounding kind: [name="a"] works here and would end the string there.
    const std::string read =
        "const e = document.querySelector('" + selector + "'); return e ? e.textContent : '';";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string shown;
    while (std::chrono::steady_clock::now() < until) {
        const PageAnswer answer = runInPage(view, read);
        // A missing element, a failed script and an empty text all read as "", so an empty `text`
        // matches at once even when nothing is there.
        shown = answer.value && answer.value->is_string() ? answer.value->get<std::string>() : "";
        if (shown.find(text) != std::string::npos) return true;
        drainEvents();
    }
    ADD_FAILURE() << selector << " shows \"" << shown << "\", not \"" << text << "\"";
    return false;
}

bool clickInPage(WebKitWebView* view, const std::string& selector) {
    const PageAnswer clicked =
        runInPage(view, "const b = document.querySelector(\"" + selector +
                            "\"); if (!b || b.disabled) return false; b.click(); return true;");
    // An answer without a value compares unequal to true, so a script that failed gives false just
    // like a missing or disabled element.
    return clicked.value == nlohmann::json(true);
}

namespace {

// The page as the web process drew it; null when WebKit gave no picture.
GdkTexture* pageSnapshot(WebKitWebView* view) {
    struct Taken {
        GdkTexture* texture = nullptr;
        bool done = false;
    } taken;
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* into = static_cast<Taken*>(data);
            into->texture =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            into->done = true;
        },
        &taken);
    iterateUntil([&] { return taken.done; }, 30);
    return taken.texture;
}

std::string screenshotPath(const std::string& name) {
    std::filesystem::create_directories(QUELVO_SCREENSHOTS_DIR);
    return std::string(QUELVO_SCREENSHOTS_DIR) + "/" + name + ".png";
}

}  // namespace

bool saveWebViewSnapshot(WebKitWebView* view, const std::string& name) {
    GdkTexture* texture = pageSnapshot(view);
    if (!texture) return false;
    const bool saved = gdk_texture_save_to_png(texture, screenshotPath(name).c_str());
    g_object_unref(texture);
    return saved;
}

bool saveScreenshotWithPage(Gtk::Widget& root, WebKitWebView* page, const std::string& name) {
    const auto image = screenshot(root, name);
    GdkTexture* texture = pageSnapshot(page);
    graphene_rect_t bounds;
    // The bounds are measured in the coordinates of `root`, and asking for them fails when the two
    // widgets share no common ancestor. The texture may exist by then, so this exit releases it.
    if (!texture || !gtk_widget_compute_bounds(GTK_WIDGET(page), root.gobj(), &bounds)) {
        if (texture) g_object_unref(texture);
        return false;
    }
    const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
    auto drawn = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, width, height);
    // Cairo must be flushed before its pixels are written directly and told afterwards that they
    // changed, or it may paint from what it held before. ARGB32 is the layout gdk_texture_download
    // writes, row by row at the given stride.
    drawn->flush();
    gdk_texture_download(texture, drawn->get_data(), std::size_t(drawn->get_stride()));
    drawn->mark_dirty();
    g_object_unref(texture);
    auto context = Cairo::Context::create(image);
    context->rectangle(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
    context->clip();
    // Places the picture's pixel (0, 0) at the page's corner: for a page at (10, 40) it is painted
    // there, and the clip cuts off what reaches past the widget.
    context->set_source(drawn, bounds.origin.x, bounds.origin.y);
    context->paint();
    image->write_to_png(screenshotPath(name));
    return true;
}

void sendThroughProxy(WebKitNetworkSession* session, const std::string& proxyURL) {
    // No hosts are listed as exceptions, so loopback addresses go through the proxy too.
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(proxyURL.c_str(), nullptr);
    webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
}

void keepOnLoopback(WebKitNetworkSession* session) {
    sendThroughProxy(session, "http://127.0.0.1:9");
}

void trustCertificate(WebKitNetworkSession* session, const std::string& certificatePath,
                      const std::vector<std::string>& hosts) {
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(certificatePath.c_str(), &error);
    // The assertion leaves only this function; the calling test goes on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(certificate) << (error ? error->message : "");
    for (const std::string& host : hosts) {
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, host.c_str());
    }
    g_object_unref(certificate);
}

}  // namespace quelvo::view_test
