#pragma once

#include <functional>

namespace quelvo {

// A view's two-way hold on one model value: it reads the value when it draws and writes it
// only when the operator acts.
template <typename T>
struct ViewBinding {
    std::function<T()> get;
    std::function<void(T)> set;
};

}  // namespace quelvo
