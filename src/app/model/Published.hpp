#pragma once

#include <utility>

#include <sigc++/sigc++.h>

namespace quelvo {

template <typename T, typename Owner = void>
class Published;

// Defined by the tests alone, to put a property where a scenario starts.
struct PublishedTestAccess;

// What an observer of a property holds: its value and its change signal, never a way to store.
template <typename T>
class Published<T, void> {
  public:
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

    sigc::signal<void()>& changed() const { return changed_; }

  protected:
    Published() = default;
    explicit Published(T initial) : value_(std::move(initial)) {}

    T store(T value) {
        T previous = std::exchange(value_, std::move(value));
        changed_.emit();
        return previous;
    }

  private:
    friend PublishedTestAccess;

    T value_{};
    mutable sigc::signal<void()> changed_;
};

// A property the views observe, stored only by the part that owns it. Every assignment notifies,
// whether or not the value differs: what else a change does is the owner's own intent method.
template <typename T, typename Owner>
class Published : public Published<T> {
  public:
    Published() = default;
    explicit Published(T initial) : Published<T>(std::move(initial)) {}

  private:
    friend Owner;

    // Stores the value, notifies, and hands back the one it replaced.
    T assign(T value) { return this->store(std::move(value)); }
};

// A property of the window's own view state, which the views that show it store.
struct Unowned;

template <typename T>
class Published<T, Unowned> : public Published<T> {
  public:
    Published() = default;
    explicit Published(T initial) : Published<T>(std::move(initial)) {}

    T assign(T value) { return this->store(std::move(value)); }
};

}  // namespace quelvo
