/*
 * Checks at compile time who may store into a Published property, and at run time what a store
 * does. Keeper plays the owner: it fills its private property through assign and hands out the
 * read side, on which other code can read the value and connect to changes but not store.
 */
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "model/Published.hpp"

namespace quelvo {
namespace {

template <typename Property>
concept storableFromOutside = requires(Property& property) {
    property.assign({});
};

// What an observer is handed: a view's reference to a property's read side.
template <typename T>
concept storableThroughTheReadSide = requires(Published<T>& readSide) {
    readSide.store(T{});
};

class Keeper {
  public:
    const Published<std::string>& name() const { return name_; }
    std::string rename(std::string name) { return name_.assign(std::move(name)); }

    // Evaluated inside the class, so access is checked as Keeper; the same expression outside it
    // is what storableFromOutside finds ill-formed.
    static constexpr bool storesItsOwn = requires(Published<std::string, Keeper> & property) {
        property.assign({});
    };

  private:
    Published<std::string, Keeper> name_{"first"};
};

static_assert(Keeper::storesItsOwn);
static_assert(!storableFromOutside<Published<std::string, Keeper>>);
static_assert(!storableThroughTheReadSide<std::string>);
// The read side alone is no property anyone could fill.
static_assert(!std::is_default_constructible_v<Published<std::string>>);

TEST(Published, TheOwnersStoreNotifiesEveryTimeAndReturnsTheValueReplaced) {
    Keeper keeper;
    std::vector<std::string> seen;
    keeper.name().changed().connect([&] { seen.push_back(keeper.name().get()); });

    EXPECT_EQ(keeper.rename("second"), "first");
    EXPECT_EQ(keeper.rename("second"), "second");

    EXPECT_EQ(keeper.name().get(), "second");
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "second"}));
}

}  // namespace
}  // namespace quelvo
