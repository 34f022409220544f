#pragma once

#include <webkit/webkit.h>

#include "platform/SharedLibrary.hpp"

namespace quelvo {

#define QUELVO_WEBKIT_FUNCTIONS(F)                                                                                   \
    F(navigation_action_get_request)                                                                                 \
    F(navigation_policy_decision_get_type) F(response_policy_decision_get_type) F(                                   \
        navigation_policy_decision_get_navigation_action) F(network_error_quark)                                     \
        F(network_session_allow_tls_certificate_for_host) F(network_session_get_default) F(                          \
            network_session_new) F(network_session_new_ephemeral) F(permission_request_deny)                         \
            F(policy_decision_ignore) F(policy_decision_use) F(policy_error_quark) F(                                \
                response_policy_decision_get_response) F(response_policy_decision_is_main_frame_main_resource)       \
                F(response_policy_decision_is_mime_type_supported) F(script_dialog_close) F(                         \
                    script_dialog_confirm_set_confirmed) F(script_dialog_get_dialog_type)                            \
                    F(script_dialog_get_message) F(script_dialog_ref) F(script_dialog_unref) F(                      \
                        script_message_reply_ref) F(script_message_reply_return_error_message)                       \
                        F(script_message_reply_return_value) F(script_message_reply_unref) F(                        \
                            settings_new) F(settings_set_enable_back_forward_navigation_gestures)                    \
                            F(settings_set_enable_developer_extras) F(                                               \
                                settings_set_javascript_can_open_windows_automatically)                              \
                                F(settings_set_media_playback_requires_user_gesture) F(                              \
                                    uri_request_get_uri) F(uri_response_get_status_code)                             \
                                    F(uri_response_get_uri) F(uri_scheme_request_finish_error) F(                    \
                                        uri_scheme_request_finish_with_response) F(uri_scheme_request_get_uri)       \
                                        F(uri_scheme_request_get_web_view) F(uri_scheme_response_new) F(             \
                                            uri_scheme_response_set_content_type) F(user_content_manager_add_script) \
                                            F(user_content_manager_new) F(                                           \
                                                user_content_manager_register_script_message_handler_with_reply)     \
                                                F(user_content_manager_remove_all_scripts) F(                        \
                                                    user_content_manager_unregister_script_message_handler)          \
                                                    F(user_media_permission_request_get_type) F(                     \
                                                        user_script_new) F(user_script_unref)                        \
                                                        F(web_context_get_default) F(                                \
                                                            web_context_register_uri_scheme)                         \
                                                            F(web_view_evaluate_javascript) F(                       \
                                                                web_view_evaluate_javascript_finish)                 \
                                                                F(web_view_get_snapshot) F(                          \
                                                                    web_view_get_snapshot_finish)                    \
                                                                    F(web_view_get_type) F(                          \
                                                                        web_view_get_uri)                            \
                                                                        F(web_view_get_user_content_manager)         \
                                                                            F(web_view_load_uri) F(                  \
                                                                                web_view_reload)                     \
                                                                                F(web_view_set_is_muted)             \
                                                                                    F(web_view_set_zoom_level)       \
                                                                                        F(web_view_stop_loading)

// The web engine (WebKitGTK), loaded when a waiting page or a scorekeeper page first needs a web
// view: it and its script engine are the largest libraries the application uses, and most
// broadcasts never show a page.
struct WebKitLibrary {
#define QUELVO_WEBKIT_MEMBER(name) QUELVO_LIBRARY_MEMBER(webkit_, name)
    QUELVO_WEBKIT_FUNCTIONS(QUELVO_WEBKIT_MEMBER)
#undef QUELVO_WEBKIT_MEMBER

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
