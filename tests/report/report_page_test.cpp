// The report page as written: outside text shown as text, nothing loaded from
// elsewhere, the counts, and a page bounded whatever the pictures. The page in
// a real browser: report_page_browser_test.mjs.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/off_palette.h"
#include "bitmap/png_reader.h"
#include "bitmap/png_writer.h"
#include "conversion/palette.h"
#include "report/page_assets.h"
#include "report/page_text.h"
#include "report/report_page.h"
#include "tests/support/temp_dir.h"

namespace tintwell::report {
namespace {

using testing::TempDir;

// Pixels made as they are read, so that a picture of any size costs nothing:
// `wrong` at every pixel of a row y with y % wrongEvery == 0, Babyz black
// elsewhere.
class MadePicture final : public Picture {
public:
    MadePicture(int width, int height, Colour wrong, int wrongEvery = 1)
        : width_(width), height_(height), wrong_(wrong), wrongEvery_(wrongEvery) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    using Picture::ReadRow;
    void ReadRow(int y, int firstColumn, std::span<Colour> piece) override {
        CheckPiece(width_, height_, y, firstColumn, piece.size());
        for (Colour& c : piece) c = y % wrongEvery_ == 0 ? wrong_ : Colour::FromRrggbb(0);
    }
    Colour Pixel(int, int y) override { return y % wrongEvery_ == 0 ? wrong_ : Colour::FromRrggbb(0); }

private:
    int width_, height_;
    Colour wrong_;
    int wrongEvery_;
};

constexpr Colour kWrong = Colour::FromRrggbb(0xF0F0F0);

OffPaletteSurvey SurveyOf(Picture& picture) { return SurveyOffPalette(picture, {}, {}); }

std::string Between(const std::string& html, const std::string& open, const std::string& close) {
    const auto start = html.find(open);
    if (start == std::string::npos) return {};
    const auto end = html.find(close, start + open.size());
    return html.substr(start + open.size(), end - start - open.size());
}

TEST(PageText, OutsideTextIsShownAsTextAndEveryByteReadable) {
    // As HTML text, and as a JSON string in the page's data, which the script
    // shows as text: the same characters, and no < > & that could end the
    // data's element or start markup.
    struct Case {
        std::string text;
        std::string html;
        std::string json;
    };
    const Case cases[] = {
        {"<img src=x onerror=alert(1)>.bmp", "&lt;img src=x onerror=alert(1)&gt;.bmp",
         R"("\u003cimg src=x onerror=alert(1)\u003e.bmp")"},
        {"a\"b'c&d", "a&quot;b&#39;c&amp;d", R"("a\"b'c\u0026d")"},
        {"</script><script>x()</script>", "&lt;/script&gt;&lt;script&gt;x()&lt;/script&gt;",
         R"("\u003c/script\u003e\u003cscript\u003ex()\u003c/script\u003e")"},
        {"line\nbreak\ttab\x1b[31m", "line\\nbreak\\ttab\\x1b[31m", R"("line\\nbreak\\ttab\\x1b[31m")"},
#ifdef _WIN32
        // Backslashes separate Windows' folders: shown as the console shows them.
        {"C:\\Art\\cot.bmp", "C:\\Art\\cot.bmp", R"("C:\\Art\\cot.bmp")"},
#else
        {"back\\slash", "back\\\\slash", R"("back\\\\slash")"},
#endif
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // UTF-8 stays
        {"bad\x9b\xff", "bad\\x9b\\xff", R"("bad\\x9b\\xff")"},                                    // not UTF-8
        {"c1\xc2\x85", "c1\\u0085", R"("c1\\u0085")"},                                             // a C1 control
        {"overlong\xc0\xaf", "overlong\\xc0\\xaf", R"("overlong\\xc0\\xaf")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
        EXPECT_EQ(JsonText(c.text), c.json) << c.text;
    }
}

TEST(PageText, Base64IsTheStandardOne) {
    const std::vector<std::uint8_t> bytes = {'M', 'a', 'n', 'y'};
    EXPECT_EQ(Base64(std::span(bytes).first(1)), "TQ==");
    EXPECT_EQ(Base64(std::span(bytes).first(2)), "TWE=");
    EXPECT_EQ(Base64(bytes), "TWFueQ==");
}

TEST(ReportPage, CountsEachKindShowsHostileNamesAsTextAndLoadsNothing) {
    const std::string hostile = "<img src=x onerror=alert(1)>.bmp";
    ReportPage page(PageKind::Check, 5);
    MadePicture picture(8, 4, kWrong, 2);
    page.WrongColours(0, hostile, picture, SurveyOf(picture), {{Fault::WidenedByShifting, 1, true}});
    page.Clean(1, "clean <b>.bmp");
    page.Unreadable(2, "gone.bmp", "File not found <script>alert(2)</script>");
    page.Clean(3, "also clean.bmp");
    page.Clean(4, "also clean.bmp");  // given twice
    // A picture whose map could not be written stays one with wrong colours.
    page.Unreadable(0, hostile, "map not written");
    const std::string html = page.Html();

    EXPECT_NE(html.find("data-count=\"wrong\">1<"), std::string::npos);
    EXPECT_NE(html.find("data-count=\"unreadable\">1<"), std::string::npos);
    EXPECT_NE(html.find("data-count=\"clean\">3<"), std::string::npos);
    // Each picture has an address of its own, its name.
    EXPECT_NE(html.find("<li id=\"also clean.bmp\">"), std::string::npos);
    EXPECT_NE(html.find("<li id=\"also clean.bmp (2)\"><a href=\"#also clean.bmp (2)\">also clean.bmp</a>"),
              std::string::npos);
    EXPECT_NE(html.find("<section class=\"picture\" id=\"&lt;img src=x onerror=alert(1)&gt;.bmp\""), std::string::npos);
    EXPECT_EQ(html.find("map not written"), std::string::npos);
    // Outside text only as text: no tag of it survives.
    EXPECT_NE(html.find("<h2>&lt;img src=x onerror=alert(1)&gt;.bmp</h2>"), std::string::npos);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);
    EXPECT_NE(html.find("File not found &lt;script&gt;alert(2)&lt;/script&gt;"), std::string::npos);

    // Every address in the page is the page's own data or a place in it.
    const std::regex address(R"re((src|href|action|data)\s*=\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), address); it != std::sregex_iterator(); ++it) {
        const std::string to = (*it)[2].str();
        EXPECT_TRUE(to.rfind("data:image/png;base64,", 0) == 0 || to.rfind('#', 0) == 0) << to.substr(0, 80);
    }
    // The one "http:" is the name of SVG's namespace, which the script makes
    // rings in: a name, never fetched.
    const std::string svg = "'http://www.w3.org/2000/svg'";
    std::string text = html;
    for (auto at = text.find(svg); at != std::string::npos; at = text.find(svg)) text.erase(at, svg.size());
    EXPECT_EQ(text.find("http:"), std::string::npos);
    EXPECT_EQ(text.find("https:"), std::string::npos);
    EXPECT_EQ(html.find("url("), std::string::npos);

    // The policy comes before anything it governs, forbids all but data:
    // pictures, and lets run only the page's own style and script, by hash.
    const std::string policy = Between(html, "http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    EXPECT_LT(html.find("Content-Security-Policy"), html.find("<style>"));
    EXPECT_NE(policy.find("default-src 'none';"), std::string::npos) << policy;
    EXPECT_NE(policy.find("img-src data:;"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
    const std::string script = Between(html, "<script>", "</script>");
    const std::string style = Between(html, "<style>", "</style>");
    EXPECT_EQ(script, kPageScript);
    EXPECT_EQ(style, kPageStyle);
    // That the hashes are right the browser test shows: the page runs.
    EXPECT_NE(policy.find("script-src " + std::string(kPageScriptHash) + ";"), std::string::npos) << policy;
    EXPECT_NE(policy.find("style-src " + std::string(kPageStyleHash) + ";"), std::string::npos) << policy;
    EXPECT_EQ(html.find("<script", html.find("<script>") + 1), std::string::npos) << "one script only";
    // The pictures' data is the one other script element, of a type never
    // run, and holds no markup.
    const std::string data = Between(html, "<script type=\"application/json\" id=\"pictures\">", "</script>");
    EXPECT_NE(data.find("\"pictures\":[\n{\"x\":"), std::string::npos);
    EXPECT_EQ(data.find_first_of("<>&"), std::string::npos);
    EXPECT_EQ(html.find("<script"), html.find("<script type=\"application/json\" id=\"pictures\">"));
}

// Pictures named like the page's own parts, or like a second picture of a
// name, still each get an address of their own, and the page's are kept.
TEST(ReportPage, EveryAddressIsOneElementsAlone) {
    const std::vector<std::string> names{"pictures", "wrong", "a", "a (2)", "a", "clean", "unreadable"};
    ReportPage page(PageKind::Check, names.size());
    for (std::size_t i = 0; i < names.size(); ++i) page.Unreadable(i, names[i], "Is a folder");
    const std::string html = page.Html();
    const std::regex id(R"re(\bid="([^"]*)")re");
    std::set<std::string> ids;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(ids.insert((*it)[1].str()).second) << "id \"" << (*it)[1].str() << "\" twice";
    EXPECT_EQ(ids.size(), names.size() + 2);  // and the page's own: the unreadable list, the data
    EXPECT_NE(html.find("<script type=\"application/json\" id=\"pictures\">"), std::string::npos);
}

TEST(ReportPage, ShowsALargePictureAroundItsFirstWrongPixelAndBoundsThePage) {
    // One 16384 x 16384 picture: a square of kMaxShownSide around the first
    // wrong pixel, which is in the middle.
    {
        ReportPage page(PageKind::Check, 1);
        MadePicture picture(16384, 16384, kWrong, 8192);
        OffPaletteSurvey survey;
        survey.listed.push_back({kWrong, 16384, 0, 8192});
        page.WrongColours(0, "huge.bmp", picture, survey, {});
        const std::string html = page.Html();
        EXPECT_NE(html.find(R"("x":0,"y":7680,"w":1024,"h":1024,"png":")"), std::string::npos);
        EXPECT_NE(html.find("Shown around its first wrong pixel: X 0 to 1023, Y 7680 to 8703."), std::string::npos);
        EXPECT_LT(html.size(), 200'000u);
    }
    // Pictures beyond the page's pixels are shown smaller, then not at all,
    // and the page stays within them.
    {
        constexpr int kPictures = 40;  // 40 Mi pixels of whole squares
        // 300 colours, more than a table lists, the last seen with most pixels.
        OffPaletteSurvey survey;
        for (std::uint32_t c = 0; c < 300; ++c)
            survey.listed.push_back({Colour::FromRrggbb(0x100000 + c), c == 299 ? 50u : 2u, 0, 0});
        ReportPage page(PageKind::Convert, kPictures);
        for (int i = 0; i < kPictures; ++i) {
            MadePicture picture(4096, 4096, kWrong);
            const std::string name = std::string("p") + std::to_string(i) + ".bmp";
            page.WrongColours(static_cast<std::size_t>(i), name, picture, survey, {});
        }
        const std::string html = page.Html();
        std::uint64_t shown = 0;
        int whole = 0, smaller = 0, none = 0;
        const std::regex size(R"re("w":(\d+),"h":(\d+),"png":")re");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), size); it != std::sregex_iterator(); ++it) {
            const auto w = std::stoull((*it)[1]), h = std::stoull((*it)[2]);
            shown += w * h;
            (w == 1024 ? whole : smaller) += 1;
        }
        // A picture not shown has no part of it in the page's data, and says
        // what to type to see it.
        const std::regex unshown(R"re(\n\{"causes")re");
        none = static_cast<int>(
            std::distance(std::sregex_iterator(html.begin(), html.end(), unshown), std::sregex_iterator()));
        EXPECT_NE(
            html.find(
                "To see it, type <code>tintwell-cli check --report &#39;p39.bmp.html&#39; &#39;p39.bmp&#39;</code>"),
            std::string::npos);
        EXPECT_LE(shown, kPageShownPixels);
        EXPECT_EQ(whole, 32);
        EXPECT_EQ(whole + smaller + none, kPictures);
        EXPECT_GT(none, 0);
        EXPECT_NE(html.find("data-count=\"wrong\">40<"), std::string::npos);
        // Each table lists the kMaxListedColours colours with most pixels,
        // most first, and sums up the rest.
        const std::string first = Between(html, "<section class=\"picture\" id=\"p0.bmp\"", "</section>");
        std::size_t rows = 0;
        for (auto at = first.find("<tr><td>"); at != std::string::npos; at = first.find("<tr><td>", at + 1)) ++rows;
        EXPECT_EQ(rows, kMaxListedColours);
        EXPECT_LT(first.find("<tr><td>10012B<"), first.find("<tr><td>100000<"));
        EXPECT_NE(first.find("<tr class=\"more\"><td colspan=\"6\">and 44 more colours, 88 pixels"), std::string::npos);
    }
}

// A later run replaces only a page of ours: one with the marker, or one
// written before there was a marker, known by its opening.
TEST(ReportPage, KnowsItsOwnPagesFromOtherFiles) {
    const std::string page = PageHtml(PageKind::Check, {});
    const std::string earlier =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta "
        "http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; style-src "
        "'sha256-x'\">\n<title>Tintwell convert: 2 pictures</title>";
    const struct {
        std::string start;
        bool ours;
    } cases[] = {
        {page.substr(0, kPageProbeBytes), true},
        {earlier, true},
        {"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Tintwell check: mine</title>", false},
        {"<!DOCTYPE html>\n<p>" + std::string(kPageMarker) + "</p>", false},  // the marker elsewhere
        {"BM", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsReportPage(c.start), c.ours) << c.start;
}

// The page tells what fix would make of each colour by the rule it takes,
// and the steps of the program that saved the picture beside its cause.
TEST(ReportPage, SaysFixsRuleForEachColourAndTheProgramsStepsForTheCause) {
    // Sky | grass, the edge smoothed over two columns.
    PixelBuffer picture(6, 4);
    for (int y = 0; y < 4; ++y) {
        const std::uint32_t row[] = {0xADD6F7, 0xADD6F7, 0x8AC5C5, 0x44A462, 0x219431, 0x219431};
        for (int x = 0; x < 6; ++x) picture.Row(y)[x] = Colour::FromRrggbb(row[x]);
    }
    ReportPage page(PageKind::Check, 1);
    page.WrongColours(0, "edge.png", picture, SurveyOf(picture), {{Fault::SmoothedEdges, 2, true}},
                      MakerGuess{Maker::Gimp, false});
    const std::string html = page.Html();
    EXPECT_NE(html.find("<td>edge kept hard: ADD6F7 (4 pixels)\n"), std::string::npos);
    EXPECT_NE(html.find("<td>edge kept hard: 219431 (4 pixels)\n"), std::string::npos);
    EXPECT_NE(html.find(",5,\"In GIMP, which saved it: Untick \u201cAntialiasing\u201d"), std::string::npos);
    // The repaired view shows the same: each blend the side it is nearer.
    std::vector<std::uint8_t> slots;
    for (int y = 0; y < 4; ++y)
        for (const std::uint32_t side : {0xADD6F7u, 0x219431u})
            slots.push_back(static_cast<std::uint8_t>(FindPaletteIndex(Colour::FromRrggbb(side))));
    EXPECT_EQ(Between(html, "\"fixedWrong\":\"", "\""), Base64(slots));
}

TEST(PngWriter, WritesWhatAPngReaderReadsBackExactly) {
    TempDir dir;
    const int width = 37, height = 5;
    std::vector<Colour> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(Colour::FromRrggbb(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF));
    const auto png = EncodeColourPng(width, height, [&](int y, int first, std::span<Colour> row) {
        std::copy_n(pixels.begin() + y * width + first, row.size(), row.begin());
    });
    const std::string path = dir.File("p.png");
    testing::WriteBytes(path, png);
    StreamedPng read(path);
    ASSERT_EQ(read.Width(), width);
    ASSERT_EQ(read.Height(), height);
    std::vector<Colour> row(width);
    for (int y = 0; y < height; ++y) {
        read.ReadRow(y, row);
        EXPECT_TRUE(std::equal(row.begin(), row.end(), pixels.begin() + y * width)) << y;
    }
    EXPECT_THROW(EncodeColourPng(0, 1, {}), std::invalid_argument);
}

}  // namespace
}  // namespace tintwell::report
