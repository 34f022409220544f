#pragma once

#include <utility>

#include <sigc++/sigc++.h>

namespace quelvo {

// A property the views observe. Every assignment notifies, whether or not the value differs:
// what else a change does is the owning part's own setter code, written per property.
template <typename T>
class Published {
  public:
    Published() = default;
    explicit Published(T initial) : value_(std::move(initial)) {}

    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

    // Stores the value, notifies, and hands back the one it replaced.
    T assign(T value) {
        T previous = std::exchange(value_, std::move(value));
        changed_.emit();
        return previous;
    }

    sigc::signal<void()>& changed() const { return changed_; }

  private:
    T value_{};
    mutable sigc::signal<void()> changed_;
};

}  // namespace quelvo
