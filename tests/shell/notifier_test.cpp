/*
 * Checks the lifetime rules between a Label and the Subscription that Subscribe returns: the
 * listener goes with its handle, survives a move of it, and is not carried into a copy of the
 * model. Caption changes trigger the notices and plain counters show who heard them.
 */
#include "shell/notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "shell/controls.h"

namespace rovanta {
namespace {

TEST(Subscription, ABindingThatGoesHearsNothingMoreWhicheverGoesFirst) {
  Label label("a");
  int heard = 0;
  {
    const Subscription s = label.Subscribe([&heard] { ++heard; });
    label.SetCaption("b");
    EXPECT_EQ(heard, 1);
  }
  label.SetCaption("c");
  EXPECT_EQ(heard, 1) << "the listener went with its subscription";

  // The model goes first: the subscription has nothing left to detach.
  auto model = std::make_unique<Label>("x");
  Subscription late = model->Subscribe([&heard] { ++heard; });
  model.reset();
  late.Reset();
  EXPECT_EQ(heard, 1);
}

TEST(Subscription, MovedKeepsListeningAndACopiedModelStartsUnbound) {
  Label label("a");
  int heard = 0;
  Subscription outer;
  {
    Subscription inner = label.Subscribe([&heard] { ++heard; });
    // The moved-from inner is destroyed right after this and must not detach the listener outer
    // now holds.
    outer = std::move(inner);
  }
  label.SetCaption("b");
  EXPECT_EQ(heard, 1);
  Label copy = label;
  copy.SetCaption("c");
  EXPECT_EQ(heard, 1) << "a binding belongs to the model it was made on";
}

TEST(Subscription, AListenerMayDetachAnotherOrItselfDuringANotice) {
  Label label("a");
  int first = 0, second = 0;
  std::optional<Subscription> b;
  std::optional<Subscription> a;
  a = label.Subscribe([&] {
    ++first;
    b.reset();  // a widget that closes another one
    // This destroys the subscription whose listener is still running, so the notice must survive
    // that.
    a.reset();  // and goes itself
  });
  b = label.Subscribe([&second] { ++second; });
  label.SetCaption("b");
  label.SetCaption("c");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "detached before its turn came";
}

}  // namespace
}  // namespace rovanta
