#include "replays/FilterGraphLibrary.hpp"

namespace quelvo {

const FilterGraphLibrary& FilterGraphLibrary::functions() {
    return SharedLibrary::tableOf<FilterGraphLibrary>(
        QUELVO_FILTER_GRAPH_SONAME, [](const SharedLibrary& library, FilterGraphLibrary& found) {
#define QUELVO_FILTER_GRAPH_FIND(name) QUELVO_LIBRARY_FIND(found, library, avfilter_, name)
            QUELVO_FILTER_GRAPH_FUNCTIONS(QUELVO_FILTER_GRAPH_FIND)
#undef QUELVO_FILTER_GRAPH_FIND
            QUELVO_LIBRARY_FIND(found, library, av_, buffersrc_add_frame)
            QUELVO_LIBRARY_FIND(found, library, av_, buffersrc_close)
            QUELVO_LIBRARY_FIND(found, library, av_, buffersink_get_frame)
        });
}

}  // namespace quelvo
