#pragma once

#include <webkit/webkit.h>

#include <string>

#include <nlohmann/json.hpp>

#include "scoring/QuelvoScorekeeperMessageBridge.hpp"

namespace quelvo {

// The WebKit side that every embedded scorekeeper page shares: the scripts put
// into its top frame, the messages it posts, the answers it awaits and its cancelled loads.
class WebPageGlue {
  public:
    // Runs `source` in the top frame of every document, before the page's own scripts.
    static void addTopFrameScript(WebKitUserContentManager* manager, const std::string& source);
    // The posted value as JSON; null when it has no JSON form.
    static nlohmann::json jsonOf(JSCValue* value);
    // Answers one posted message through WebKit's reply, in the page's own script context: its
    // promise resolves with the value or fails with the error text.
    static ScorekeeperReply replyThrough(WebKitScriptMessageReply* reply, JSCContext* context);
    // A cancelled load: ours (a refused or stopped navigation) or the page's own.
    static bool isCancellation(const GError* error);
};

}  // namespace quelvo
