/*
 * Fills a table of filter graph functions from the shared library, looking up each name in the
 * macro list.
 */
#include "replays/FilterGraphLibrary.hpp"

namespace quelvo {

const FilterGraphLibrary& FilterGraphLibrary::functions() {
    return SharedLibrary::tableOf<FilterGraphLibrary>(
        QUELVO_FILTER_GRAPH_SONAME, [](const SharedLibrary& library, FilterGraphLibrary& found) {
            QUELVO_FILTER_GRAPH_FUNCTIONS(QUELVO_LIBRARY_FIND)
        });
}

}  // namespace quelvo
