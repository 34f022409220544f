/*
 * Passes scripts and values between C++ and the JavaScript of a web page, making its library calls
 * through `webkit()` and `jsc()`. A value posted by the page becomes JSON, and an answer travels
 * back as JSON through a reply that may be used after the message handler has returned.
 */
#include "web/WebPageGlue.hpp"

#include <memory>

#include "scoring/JavaScriptCoreLibrary.hpp"
#include "web/WebKitLibrary.hpp"

namespace quelvo {

void WebPageGlue::addTopFrameScript(WebKitUserContentManager* manager, const std::string& source) {
    // The null lists put no address limits on the script. The manager takes its own reference, so
    // the one created here is released below.
    WebKitUserScript* script =
        webkit().user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit().user_content_manager_add_script(manager, script);
    webkit().user_script_unref(script);
}

nlohmann::json WebPageGlue::jsonOf(JSCValue* value) {
    gchar* text = jsc().value_to_json(value, 0);
    if (!text) return nullptr;
    // With exceptions off, malformed text yields a discarded value, which is returned as JSON
    // null, just as a value without text is.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
    return parsed.is_discarded() ? nlohmann::json(nullptr) : parsed;
}

ScorekeeperReply WebPageGlue::replyThrough(WebKitScriptMessageReply* reply, JSCContext* context) {
    webkit().script_message_reply_ref(reply);
    g_object_ref(context);
    // The deleter releases both references when the last copy of the returned function goes, so
    // the raw `context` captured beside `held` stays valid as long as the function does.
    auto held = std::shared_ptr<WebKitScriptMessageReply>(reply, [context](auto* r) {
        webkit().script_message_reply_unref(r);
        g_object_unref(context);
    });
    return [held, context](ScorekeeperAnswer answer) {
        if (answer.value) {
            const std::string text = answer.value->dump();
            JSCValue* value = jsc().value_new_from_json(context, text.c_str());
            webkit().script_message_reply_return_value(held.get(), value);
            g_object_unref(value);
        } else {
            webkit().script_message_reply_return_error_message(held.get(),
                                                               answer.error.value_or("").c_str());
        }
    };
}

bool WebPageGlue::isCancellation(const GError* error) {
    // `g_error_matches` is false for a null error, so null does not count as a cancellation.
    return g_error_matches(error, webkit().network_error_quark(), WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, webkit().policy_error_quark(),
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

}  // namespace quelvo
