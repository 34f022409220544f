#pragma once

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include "platform/SharedLibrary.hpp"

namespace quelvo {

#define QUELVO_FILTER_GRAPH_FUNCTIONS(F)                                                   \
    F(graph_alloc)                                                                         \
    F(graph_free) F(graph_create_filter) F(graph_parse_ptr) F(graph_config) F(get_by_name) \
        F(inout_alloc) F(inout_free)

// The filter graph library (libavfilter), loaded when a video is first imported: only the import
// turns, scales, pads and paces a movie, and the library brings in many of its own.
struct FilterGraphLibrary {
#define QUELVO_FILTER_GRAPH_MEMBER(name) QUELVO_LIBRARY_MEMBER(avfilter_, name)
    QUELVO_FILTER_GRAPH_FUNCTIONS(QUELVO_FILTER_GRAPH_MEMBER)
#undef QUELVO_FILTER_GRAPH_MEMBER
    decltype(&::av_buffersrc_add_frame) buffersrc_add_frame = nullptr;
    decltype(&::av_buffersrc_close) buffersrc_close = nullptr;
    decltype(&::av_buffersink_get_frame) buffersink_get_frame = nullptr;

    // The functions, found on the first call; throws QuelvoError when the library cannot be
    // loaded, and tries again on the next call.
    static const FilterGraphLibrary& functions();
};

}  // namespace quelvo
