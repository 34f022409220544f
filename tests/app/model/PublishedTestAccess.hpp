#pragma once

#include <type_traits>
#include <utility>

#include "model/Published.hpp"

namespace quelvo {

struct PublishedTestAccess {
    template <typename T>
    static T store(const Published<T>& property, T value) {
        return const_cast<Published<T>&>(property).store(std::move(value));
    }
};

// Puts a part's property where a test's scenario starts, without walking the part there; it
// notifies as the owner's own store does.
template <typename T>
T setForTest(const Published<T>& property, std::type_identity_t<T> value) {
    return PublishedTestAccess::store(property, std::move(value));
}

}  // namespace quelvo
