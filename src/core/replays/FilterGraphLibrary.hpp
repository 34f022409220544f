#pragma once

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include "platform/SharedLibrary.hpp"

namespace quelvo {

// clang-format off
#define QUELVO_FILTER_GRAPH_FUNCTIONS(F) \
    F(avfilter_, graph_alloc) \
    F(avfilter_, graph_free) \
    F(avfilter_, graph_create_filter) \
    F(avfilter_, graph_parse_ptr) \
    F(avfilter_, graph_config) \
    F(avfilter_, get_by_name) \
    F(avfilter_, inout_alloc) \
    F(avfilter_, inout_free) \
    F(av_, buffersrc_add_frame) \
    F(av_, buffersrc_close) \
    F(av_, buffersink_get_frame)
// clang-format on

// The filter graph library (libavfilter), loaded when a video is first imported: only the import
// turns, scales, pads and paces a movie, and the library brings in many of its own.
struct FilterGraphLibrary {
    QUELVO_FILTER_GRAPH_FUNCTIONS(QUELVO_LIBRARY_MEMBER)

    // The functions, found on the first call; throws QuelvoError when the library cannot be
    // loaded, and tries again on the next call.
    static const FilterGraphLibrary& functions();
};

}  // namespace quelvo
