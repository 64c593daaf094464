#include "text/shown_text.h"

#include <string>

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace tintwell::text {
namespace {

TEST(ShownText, EscapesWhatCouldForgeALineOrSteerATerminalAndKeepsUtf8) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain name.bmp", "plain name.bmp"},
        {"evil\nfake.bmp: ok\t\r", "evil\\nfake.bmp: ok\\t\\r"},
        {"\x1b[2J\x01\x7f", "\\x1b[2J\\x01\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8"},
        {"c1\xc2\x85\xc2\x9b", "c1\\u0085\\u009b"},  // C1 controls; U+00A0 is the first kept
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
        // Separators that split a line, and marks that turn the order of the rest.
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "a\\u2028b\\u2029"},
        {"x\xe2\x80\xaeko :pmb.\xe2\x81\xa6\xe2\x80\x8f", "x\\u202eko :pmb.\\u2066\\u200f"},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.bmp", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.bmp"},  // Hebrew letters stay
        // Bytes outside any character, each escaped on its own.
        {"raw\x9b\xff", "raw\\x9b\\xff"},
        {"overlong\xc0\xaf\xe0\x80\xaf", "overlong\\xc0\\xaf\\xe0\\x80\\xaf"},
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
        {"beyond\xf4\x90\x80\x80", "beyond\\xf4\\x90\\x80\\x80"},
        {"cut\xe2\x82", "cut\\xe2\\x82"},
        {"lead then ASCII\xc3!", "lead then ASCII\\xc3!"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
}

TEST(ShownText, DoublesBackslashesExceptOnWindowsWhereTheySeparateFolders) {
#ifdef _WIN32
    EXPECT_EQ(ShownText("C:\\Art\\cot.bmp"), "C:\\Art\\cot.bmp");
#else
    EXPECT_EQ(ShownText("back\\slash\\n"), "back\\\\slash\\\\n");
#endif
}

TEST(Utf8At, DecodesEachLengthAndTellsWhereNoCharacterStarts) {
    const std::string text = "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa8\x80";
    const struct {
        std::size_t at;
        char32_t code;
        std::size_t length;
    } cases[] = {{0, U'A', 1}, {1, U'é', 2}, {3, U'€', 3}, {6, U'🎨', 4}, {2, 0, 0}, {10, 0, 0}};
    for (const auto& c : cases) {
        const Utf8Character character = Utf8At(text, c.at);
        EXPECT_EQ(character.length, c.length) << c.at;
        if (c.length > 0) {
            EXPECT_EQ(character.code, c.code) << c.at;
        }
    }
}

}  // namespace
}  // namespace tintwell::text
