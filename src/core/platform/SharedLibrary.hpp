#pragma once

#include <string>

#include "base/QuelvoError.hpp"

namespace quelvo {

// A shared library opened when a feature first needs it rather than at launch, so that the
// window's first frame does not wait for the loader to bind a library the operator may never use.
// It stays loaded for the life of the process: the large ones register types and threads that
// cannot be unloaded.
class SharedLibrary {
  public:
    // Opens the library by its soname. Throws QuelvoError naming it, with the loader's reason,
    // when it cannot be opened.
    explicit SharedLibrary(std::string soname);

    // The address of the function `name` in the library. Throws QuelvoError when the library
    // lacks it.
    void* address(const char* name) const;

    // The table of functions `Table` that `find(library, table)` fills from the library
    // `soname`, made on the first call. A failed load throws, and is tried again on the next call.
    template <class Table, class Find>
    static const Table& tableOf(const char* soname, Find find) {
        static const Table table = [&] {
            const SharedLibrary library(soname);
            Table found;
            find(library, found);
            return found;
        }();
        return table;
    }

  private:
    std::string soname_;
    void* handle_ = nullptr;
};

// A table's list names each function as F(prefix, name). QUELVO_LIBRARY_MEMBER declares the
// pointer `name` from the library's own declaration of `prefix##name`, so no signature is written
// twice. QUELVO_LIBRARY_FIND, inside the fill function that `tableOf` calls with `library` and
// `found`, finds it under its full name.
#define QUELVO_LIBRARY_MEMBER(prefix, name) decltype(&::prefix##name) name = nullptr;
#define QUELVO_LIBRARY_FIND(prefix, name) \
    found.name = reinterpret_cast<decltype(found.name)>(library.address(#prefix #name));

}  // namespace quelvo
