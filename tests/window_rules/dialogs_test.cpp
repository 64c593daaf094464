#include "window_rules/dialogs.h"

#include <vector>

#include <gtest/gtest.h>

namespace tintwell::window_rules {
namespace {

TEST(DialogCentring, AboutIsCentredAtEveryShowingTheColourErrorAtItsFirstOnly) {
    const struct {
        const char* dialog;
        DialogShowing showing;
        std::vector<bool> centred;  // at the first, second and third showing
    } cases[] = {
        {"About box", kAboutBoxShowing, {true, true, true}},
        {"colour error dialog", kColourErrorShowing, {true, false, false}},
    };
    for (const auto& c : cases) {
        DialogCentring centring(c.showing);
        std::vector<bool> centred;
        for (int showing = 0; showing < 3; ++showing) centred.push_back(centring.AtThisShowing());
        EXPECT_EQ(centred, c.centred) << c.dialog;
    }
}

TEST(ProgressShown, SetsTheBarOnlyWhenThePositionChanges) {
    ProgressShown shown;
    std::vector<int> set;
    for (const int position : {0, 0, 1, 1, 1, 50, 100, 100, 0, 0})
        if (shown.Changes(position)) set.push_back(position);
    EXPECT_EQ(set, (std::vector<int>{1, 50, 100, 0}));
}

}  // namespace
}  // namespace tintwell::window_rules
