/*
 * Builds the page script as one function that runs itself; its listeners and observer stay active
 * afterwards, so media added later is silenced too.
 */
#include "web/PageMutingScript.hpp"

#include <fmt/format.h>

namespace quelvo {

std::string pageMutingScript(std::string_view kioskHost) {
    // Doubled braces are fmt's escape for one brace; the single `{}` takes the host, which lands
    // unescaped between single quotes and so must hold none. Media events do not bubble, hence the
    // capturing listeners. Muting fires `volumechange` again, but by then the element is muted at
    // volume 0, so the cycle ends. `resume()` resolves without starting sound, so a page that
    // waits for it carries on.
    return fmt::format(
        "(() => {{\n"
        "  const mute = e => {{ if (e instanceof HTMLMediaElement) {{ e.muted = true; e.volume = "
        "0; }} }};\n"
        "  document.addEventListener('play', e => mute(e.target), true);\n"
        "  document.addEventListener('volumechange', e => {{ if (!e.target.muted || "
        "e.target.volume) mute(e.target); }}, true);\n"
        "  new MutationObserver(() => document.querySelectorAll('video,audio').forEach(mute))\n"
        "    .observe(document, {{childList:true, subtree:true}});\n"
        "  for (const name of ['AudioContext','webkitAudioContext']) {{\n"
        "    const Original = window[name];\n"
        "    if (Original) {{ window[name] = class extends Original {{\n"
        "      constructor(...args) {{ super(...args); super.suspend(); }}\n"
        "      resume() {{ return Promise.resolve(); }}\n"
        "    }}; }}\n"
        "  }}\n"
        "  document.addEventListener('DOMContentLoaded', () => {{\n"
        "    if (location.hostname === '{}' && location.pathname === '/kiosk') {{\n"
        "      const style = document.createElement('style');\n"
        "      style.textContent = '.gc-controls {{ display:none !important; }} * {{ "
        "cursor:none !important; }}';\n"
        "      document.head.appendChild(style);\n"
        "    }}\n"
        "  }});\n"
        "}})();",
        kioskHost);
}

}  // namespace quelvo
