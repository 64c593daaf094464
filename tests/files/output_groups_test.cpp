#include "files/output_groups.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using Groups = std::vector<std::vector<std::size_t>>;

// Outputs that are one file share a group, in the order given; others run alone.
TEST(GroupsByOutput, OutputsThatAreOneFileShareAGroup) {
    testing::TempDir dir;
    std::filesystem::create_directory(testing::PathOf(dir.File("a")));
    std::filesystem::create_directory(testing::PathOf(dir.File("b")));
    const std::string a = dir.File("a");
    const std::string b = dir.File("b");
    const std::string sep = a.substr(dir.Path().string().size(), 1);
    const struct {
        const char* what;
        std::vector<std::string> outputs;
        Groups groups;
    } cases[] = {
        {"distinct names", {a + sep + "x.baf", a + sep + "y.baf"}, {{0}, {1}}},
        {"one name twice", {a + sep + "x.baf", a + sep + "y.baf", a + sep + "x.baf"}, {{0, 2}, {1}}},
        {"the same name in two folders", {a + sep + "x.baf", b + sep + "x.baf"}, {{0}, {1}}},
        {"the same folder by another path", {a + sep + "x.baf", b + sep + ".." + sep + "a" + sep + "x.baf"}, {{0, 1}}},
        // Some file systems fold letters: taken as one, which costs only running in turn.
        {"names that differ in case", {a + sep + "x.baf", a + sep + "X.baf"}, {{0, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupsByOutput(c.outputs), c.groups) << c.what;
}

}  // namespace
}  // namespace tintwell
