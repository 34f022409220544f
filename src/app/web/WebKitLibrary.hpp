#pragma once

#include <webkit/webkit.h>

#include "platform/SharedLibrary.hpp"

namespace quelvo {

// clang-format off
#define QUELVO_WEBKIT_FUNCTIONS(F) \
    F(webkit_, navigation_action_get_request) \
    F(webkit_, navigation_policy_decision_get_navigation_action) \
    F(webkit_, navigation_policy_decision_get_type) \
    F(webkit_, network_error_quark) \
    F(webkit_, network_session_allow_tls_certificate_for_host) \
    F(webkit_, network_session_get_default) \
    F(webkit_, network_session_new) \
    F(webkit_, network_session_new_ephemeral) \
    F(webkit_, permission_request_deny) \
    F(webkit_, policy_decision_ignore) \
    F(webkit_, policy_decision_use) \
    F(webkit_, policy_error_quark) \
    F(webkit_, response_policy_decision_get_response) \
    F(webkit_, response_policy_decision_get_type) \
    F(webkit_, response_policy_decision_is_main_frame_main_resource) \
    F(webkit_, response_policy_decision_is_mime_type_supported) \
    F(webkit_, script_dialog_close) \
    F(webkit_, script_dialog_confirm_set_confirmed) \
    F(webkit_, script_dialog_get_dialog_type) \
    F(webkit_, script_dialog_get_message) \
    F(webkit_, script_dialog_ref) \
    F(webkit_, script_dialog_unref) \
    F(webkit_, script_message_reply_ref) \
    F(webkit_, script_message_reply_return_error_message) \
    F(webkit_, script_message_reply_return_value) \
    F(webkit_, script_message_reply_unref) \
    F(webkit_, settings_new) \
    F(webkit_, settings_set_enable_back_forward_navigation_gestures) \
    F(webkit_, settings_set_enable_developer_extras) \
    F(webkit_, settings_set_javascript_can_open_windows_automatically) \
    F(webkit_, settings_set_media_playback_requires_user_gesture) \
    F(webkit_, uri_request_get_uri) \
    F(webkit_, uri_response_get_status_code) \
    F(webkit_, uri_response_get_uri) \
    F(webkit_, uri_scheme_request_finish_error) \
    F(webkit_, uri_scheme_request_finish_with_response) \
    F(webkit_, uri_scheme_request_get_uri) \
    F(webkit_, uri_scheme_request_get_web_view) \
    F(webkit_, uri_scheme_response_new) \
    F(webkit_, uri_scheme_response_set_content_type) \
    F(webkit_, user_content_manager_add_script) \
    F(webkit_, user_content_manager_new) \
    F(webkit_, user_content_manager_register_script_message_handler_with_reply) \
    F(webkit_, user_content_manager_remove_all_scripts) \
    F(webkit_, user_content_manager_unregister_script_message_handler) \
    F(webkit_, user_media_permission_request_get_type) \
    F(webkit_, user_script_new) \
    F(webkit_, user_script_unref) \
    F(webkit_, web_context_get_default) \
    F(webkit_, web_context_register_uri_scheme) \
    F(webkit_, web_view_evaluate_javascript) \
    F(webkit_, web_view_evaluate_javascript_finish) \
    F(webkit_, web_view_get_snapshot) \
    F(webkit_, web_view_get_snapshot_finish) \
    F(webkit_, web_view_get_type) \
    F(webkit_, web_view_get_uri) \
    F(webkit_, web_view_get_user_content_manager) \
    F(webkit_, web_view_load_uri) \
    F(webkit_, web_view_reload) \
    F(webkit_, web_view_set_is_muted) \
    F(webkit_, web_view_set_zoom_level) \
    F(webkit_, web_view_stop_loading)
// clang-format on

// The web engine (WebKitGTK), loaded when a waiting page or a scorekeeper page first needs a web
// view: it and its script engine are the largest libraries the application uses, and most
// broadcasts never show a page.
struct WebKitLibrary {
    QUELVO_WEBKIT_FUNCTIONS(QUELVO_LIBRARY_MEMBER)

    // The functions, found on the first call; throws QuelvoError when the library cannot be
    // loaded, and tries again on the next call.
    static const WebKitLibrary& functions();
};

inline const WebKitLibrary& webkit() {
    return WebKitLibrary::functions();
}

// The checked cast that the library's own cast macros make, which name its type functions directly.
template <class T>
T* webKitCast(GType (*typeOf)(), gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, typeOf(), T);
}

}  // namespace quelvo
