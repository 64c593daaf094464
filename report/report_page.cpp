#include "report/report_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "analysis/fix_plan.h"
#include "bitmap/png_writer.h"
#include "conversion/colour_text.h"
#include "conversion/output_names.h"
#include "conversion/palette.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/system.h"
#include "report/page_assets.h"
#include "report/page_text.h"

namespace tintwell::report {

namespace {

using Sink = std::function<void(std::string_view)>;

std::string Number(std::uint64_t value) {
    // Thousands apart by a thin space, which never breaks a line between them.
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), "\u202f");
    return digits;
}

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return Number(count) + " " + (count == 1 ? one : many);
}

std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Quoted(const std::string& text) { return JsonText(text); }

// The words of every cause, once for the page: [what, what to do] by fault,
// then the two paragraphs for colours no single cause explains.
std::string WordsJson() {
    std::string json = "\"causes\":[";
    for (const CauseWords& words : AllCauseWords()) {
        if (json.back() != '[') json += ',';
        json += '[';
        json += Quoted(words.what) + "," + Quoted(words.todo) + "]";
    }
    json += "],\"unexplained\":[" +
            Quoted(
                "No single cause explains these colours: they may have been picked by hand, pasted from "
                "another picture, or made by a filter.") +
            "," +
            Quoted(
                "Draw with the Babyz palette loaded in the paint program (tintwell-cli palette gpl), and pick "
                "colours only from it.") +
            "]";
    return json;
}

std::uint64_t WrongPixelsOf(const PictureEntry& entry) {
    std::uint64_t pixels = entry.morePixels;
    for (const auto& wrong : entry.listed) pixels += wrong.count;
    return pixels;
}

// What fix would do, in words the page holds once (FixWordsJson): by number,
// with the count of colours too far where that is the reason. From fix's own
// verdict on the whole picture where the page asked for it, else from the
// colours listed.
enum class FixSays { Writes, WritesAlsoUnlisted, TooFar, TooMany };

std::string FixWordsJson() {
    const std::string limit = Decimal(kDefaultMaxDistance);
    const std::string repairs =
        "It would write a copy (the name followed by .fixed.bmp) in which each colour above becomes what its row "
        "says: the Babyz colour beside it, or the nearer of the two Babyz colours a smoothed edge blended (edge kept "
        "hard), or the colour a colour profile's curve moved (curve undone)";
    return "\"fix\":[" + Quoted(repairs + ".") + "," +
           Quoted(repairs + ", and each colour not listed by the same rules, if none is farther than " + limit + ".") +
           ",[" + Quoted("Nothing, as it stands: ") + "," +
           Quoted(" farther than " + limit +
                  " from every Babyz colour, no slip but a colour of its own. Repaint them, or let fix take them "
                  "too with a larger --max-distance.") +
           "]," + Quoted("Nothing: fix repairs pictures with at most " + Number(kMaxFixColours) + " wrong colours.") +
           "]";
}

std::string FixJson(const PictureEntry& entry) {
    FixPlan::Verdict verdict = entry.verdict;
    std::size_t tooFar = entry.tooFar;
    if (!entry.planned) {
        tooFar = 0;
        for (const auto& wrong : entry.listed)
            tooFar += std::sqrt(SquaredDistance(wrong.colour, PaletteColour(NearestPaletteSlot(wrong.colour)))) >
                      kDefaultMaxDistance;
        verdict = entry.listed.size() + entry.moreColours > kMaxFixColours ? FixPlan::Verdict::TooManyColours
                  : tooFar > 0                                             ? FixPlan::Verdict::TooFar
                                                                           : FixPlan::Verdict::Ready;
    }
    std::string json(1, '[');
    switch (verdict) {
        case FixPlan::Verdict::TooManyColours: json += std::to_string(static_cast<int>(FixSays::TooMany)); break;
        case FixPlan::Verdict::TooFar:
            json += std::to_string(static_cast<int>(FixSays::TooFar));
            json += ',';
            json += Quoted(Plural(tooFar, "colour is", "colours are"));
            break;
        default:
            json +=
                std::to_string(static_cast<int>(entry.moreColours > 0 ? FixSays::WritesAlsoUnlisted : FixSays::Writes));
    }
    return json + ']';
}

// What the page's script builds a picture's views from, once it comes into
// view: a page of thousands then holds little more than their data.
std::string PictureJson(const PictureEntry& entry) {
    std::string json = "{";
    if (!entry.png.empty()) {
        json += "\"x\":" + std::to_string(entry.shownX) + ",\"y\":" + std::to_string(entry.shownY) +
                ",\"w\":" + std::to_string(entry.shownWidth) + ",\"h\":" + std::to_string(entry.shownHeight) +
                ",\"png\":\"";
        json += Base64(entry.png);
        json += '"';
        if (!entry.fixedWrong.empty() || !entry.fixedPng.empty()) {
            json += entry.fixedPng.empty() ? ",\"fixedWrong\":\"" : ",\"fixed\":\"";
            json += Base64(entry.fixedPng.empty() ? entry.fixedWrong : entry.fixedPng);
            json += '"';
            if (entry.shownWidth == entry.width && entry.shownHeight == entry.height) {
                // The last part of the path: what a browser names a file it saves.
                const std::string fixed = FixedPathFor(entry.name);
                json += ",\"file\":" + Quoted(fixed.substr(files::os::NameStart(fixed)));
            }
        }
        json += ',';
    }
    // Causes: [what comes first, the fault's words by number, the steps of
    // the program that saved it or empty].
    json += "\"causes\":[";
    for (const LikelyCause& cause : entry.causes) {
        if (json.back() != '[') json += ',';
        json += '[';
        std::string advice;
        if (entry.maker && !AdviceFor(entry.maker->maker, cause.fault).empty())
            advice = std::string("In ") + MakerName(entry.maker->maker) +
                     (entry.maker->guessed ? ", which the file suggests saved it: " : ", which saved it: ") +
                     std::string(AdviceFor(entry.maker->maker, cause.fault));
        json += Quoted(cause.explainsAll ? "" : "Of " + Plural(cause.colours, "colour", "colours") + ": ") + "," +
                std::to_string(static_cast<int>(cause.fault)) + "," + Quoted(advice) + "]";
    }
    return json + "],\"fix\":" + FixJson(entry) + "}";
}

// What fix makes of a colour, as its row says it: its nearest colour and how
// far that is, or nothing where that is too far; where fix's repair took
// another rule, each rule and what its pixels became.
std::string RepairText(Colour nearest, double distance, const Replacement* repaired) {
    const bool byNearest = !repaired || std::all_of(repaired->shares.begin(), repaired->shares.end(),
                                                    [](const auto& share) { return share.rule == FixRule::Nearest; });
    if (byNearest)
        return distance > kDefaultMaxDistance
                   ? "nothing: " + Decimal(distance) + " away, more than " + Decimal(kDefaultMaxDistance)
                   : HexOf(nearest) + " (" + Decimal(distance) + " away)";
    std::string text;
    for (const auto& share : repaired->shares) {
        if (!text.empty()) text += "; ";
        text += std::string(FixRuleWords(share.rule)) + ": " + HexOf(PaletteColour(share.slot)) + " (" +
                Plural(share.pixels, "pixel", "pixels") + ")";
    }
    return text;
}

// A name as a shell word, for a line to type: in single quotes, each of its
// own as '\''.
std::string ShellWord(const std::string& shown) {
    std::string word = "'";
    for (const char c : shown) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// A picture's section as the page holds it from the start, readable without
// its script and in print: the name, the facts and the table of its wrong
// colours, most pixels first. The script adds the views and the causes.
std::string SectionHtml(const PictureEntry& entry, const std::string& id, std::size_t order) {
    const std::uint64_t wrongPixels = WrongPixelsOf(entry);
    const std::uint64_t colours = entry.listed.size() + entry.moreColours;
    std::string facts = Number(entry.width) + " \u00d7 " + Number(entry.height) +
                        " pixels: " + Plural(colours, "wrong colour", "wrong colours") + ", " +
                        Plural(wrongPixels, "pixel", "pixels") + ".";
    const bool cut = entry.shownWidth < entry.width || entry.shownHeight < entry.height;
    if (!entry.png.empty() && cut)
        facts += " Shown around its first wrong pixel: X " + std::to_string(entry.shownX) + " to " +
                 std::to_string(entry.shownX + entry.shownWidth - 1) + ", Y " + std::to_string(entry.shownY) + " to " +
                 std::to_string(entry.shownY + entry.shownHeight - 1) + ".";
    std::string html = "<section class=\"picture\" id=\"" + id + "\" data-order=\"" + std::to_string(order) +
                       "\" data-pixels=\"" + std::to_string(wrongPixels) + "\" data-width=\"" +
                       std::to_string(entry.width) + "\">\n<h2>" + HtmlText(entry.name) + "</h2>\n<p class=\"facts\">" +
                       facts + "</p>\n";
    if (entry.png.empty())
        html +=
            "<p class=\"note unshown\">Not shown: this page already holds as many pictures as a browser opens "
            "quickly. To see it, type <code>tintwell-cli check --report " +
            HtmlText(ShellWord(entry.name.substr(files::os::NameStart(entry.name)) + ".html")) + " " +
            HtmlText(ShellWord(entry.name)) + "</code></p>\n";
    html +=
        "<table class=\"colours\"><caption>Wrong colours, most pixels first</caption>\n<thead><tr><th>Colour"
        "<th>Nearest Babyz colour<th>Slot<th>Pixels<th>First at<th>fix makes it</thead>\n<tbody>\n";
    std::unordered_map<Colour, const Replacement*> repaired;
    for (const Replacement& r : entry.repaired) repaired.emplace(r.colour, &r);
    for (const auto& wrong : entry.listed) {
        const int slot = NearestPaletteSlot(wrong.colour);
        const Colour nearest = PaletteColour(slot);
        const double distance = std::sqrt(SquaredDistance(wrong.colour, nearest));
        const auto found = repaired.find(wrong.colour);
        html += "<tr><td>" + HexOf(wrong.colour) + "<td>" + HexOf(nearest) + "<td>" + std::to_string(slot) + "<td>" +
                Number(wrong.count) + "<td>X " + std::to_string(wrong.x) + ", Y " + std::to_string(wrong.y) + "<td>" +
                RepairText(nearest, distance, found == repaired.end() ? nullptr : found->second) + "\n";
    }
    if (entry.moreColours > 0)
        html += "<tr class=\"more\"><td colspan=\"6\">and " + Plural(entry.moreColours, "more colour", "more colours") +
                ", " + Plural(entry.morePixels, "pixel", "pixels") + "\n";
    return html + "</tbody></table>\n</section>\n";
}

void WritePage(PageKind kind, const std::vector<PictureEntry>& entries, const Sink& out) {
    const bool check = kind == PageKind::Check;
    std::size_t clean = 0, wrong = 0, unreadable = 0;
    for (const auto& entry : entries) {
        clean += entry.state == PictureEntry::State::Clean;
        wrong += entry.state == PictureEntry::State::WrongColours;
        unreadable += entry.state == PictureEntry::State::Unreadable;
    }
    const std::string title = std::string(check ? "Tintwell check: " : "Tintwell convert: ") +
                              Plural(clean + wrong + unreadable, "picture", "pictures");
    std::string palette;
    for (const Colour colour : BabyzColours) {
        if (!palette.empty()) palette += ' ';
        palette += HexOf(colour);
    }
    // Nothing from elsewhere: pictures only from data: addresses, and only this
    // page's own style and script, by their hashes.
    const std::string policy = "default-src 'none'; img-src data:; style-src " + std::string(kPageStyleHash) +
                               "; script-src " + std::string(kPageScriptHash) + "; base-uri 'none'; form-action 'none'";
    out(std::string("<!DOCTYPE html>\n") + kPageMarker +
        "\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
        policy +
        "\">\n<meta name=\"referrer\" content=\"no-referrer\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        title + "</title>\n<style>");
    out(kPageStyle);
    out("</style>\n</head>\n<body data-babyz=\"" + palette + "\">\n<header>\n<h1>" + title +
        "</h1>\n<ul class=\"summary\">\n<li class=\"wrong\"><a class=\"count\" href=\"#wrong\" data-count=\"wrong\">" +
        Number(wrong) + "</a>" + (check ? "with wrong colours" : "not converted: wrong colours") +
        "</li>\n<li class=\"unreadable\"><a class=\"count\" href=\"#unreadable\" data-count=\"unreadable\">" +
        Number(unreadable) + "</a>" + (check ? "could not be read" : "could not be converted") +
        "</li>\n<li class=\"clean\"><a class=\"count\" href=\"#clean\" data-count=\"clean\">" + Number(clean) + "</a>" +
        (check ? "clean" : "converted") + "</li>\n</ul>\n" +
        "<noscript><p class=\"noscript\">This page draws its pictures, their repair and their maps with its "
        "script, which is off: the tables below tell what was found.</p></noscript>\n" +
        "</header>\n<main>\n");
    // Each picture's own address: its name, as shown, once; never one of the
    // page's own (a picture named "pictures" would hide the script's data),
    // nor one that a name with " (2)" in it already took.
    std::vector<std::string> ids(entries.size());
    {
        std::unordered_set<std::string> used{"wrong", "unreadable", "clean", "pictures"};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string shown = HtmlText(entries[i].name);
            ids[i] = shown;
            for (int times = 2; !used.insert(ids[i]).second; ++times)
                ids[i] = shown + " (" + std::to_string(times) + ")";
        }
    }
    // The index of the pictures with wrong colours, then their sections,
    // readable as they are; the script adds their views from the data
    // below as they come near the window.
    if (wrong > 0) {
        std::string index = std::string("<details class=\"index\" id=\"wrong\"") + (wrong <= 30 ? " open" : "") +
                            "><summary>" + (check ? "With wrong colours" : "Not converted: wrong colours") +
                            "</summary>\n<ol>\n";
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].state == PictureEntry::State::WrongColours)
                index += "<li><a href=\"#" + ids[i] + "\">" + HtmlText(entries[i].name) + "</a> " +
                         Plural(WrongPixelsOf(entries[i]), "wrong pixel", "wrong pixels") +
                         (entries[i].png.empty() ? ", not shown" : "") + "</li>\n";
        out(index + "</ol>\n</details>\n");
    }
    std::string sections;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].state == PictureEntry::State::WrongColours) {
            sections += SectionHtml(entries[i], ids[i], i);
            if (sections.size() > 1 << 16) {
                out(sections);
                sections.clear();
            }
        }
    out(sections);
    // Outputs gone with the pictures they no longer match.
    std::string notes;
    for (const auto& entry : entries)
        if (entry.state == PictureEntry::State::WrongColours && !entry.note.empty())
            notes += "<li><span class=\"name\">" + HtmlText(entry.name) + "</span>: <span class=\"reason\">" +
                     HtmlText(entry.note) + "</span></li>\n";
    if (!notes.empty())
        out("<section class=\"notes\">\n<h2>Earlier .baf files removed</h2>\n<ul class=\"reasons\">\n" + notes +
            "</ul>\n</section>\n");
    if (unreadable > 0) {
        std::string html = std::string("<section class=\"unreadable\" id=\"unreadable\">\n<h2>") +
                           (check ? "Could not be read" : "Could not be converted") + "</h2>\n<ul class=\"reasons\">\n";
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].state == PictureEntry::State::Unreadable)
                html += "<li id=\"" + ids[i] + "\"><a class=\"name\" href=\"#" + ids[i] + "\">" +
                        HtmlText(entries[i].name) + "</a>: <span class=\"reason\">" + HtmlText(entries[i].reason) +
                        "</span></li>\n";
        out(html + "</ul>\n</section>\n");
    }
    if (clean > 0) {
        std::string html = std::string("<section class=\"clean\" id=\"clean\">\n<h2>") +
                           (check ? "Clean" : "Converted") + "</h2>\n<ul class=\"names\">\n";
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].state == PictureEntry::State::Clean)
                html += "<li id=\"" + ids[i] + "\"><a href=\"#" + ids[i] + "\">" + HtmlText(entries[i].name) +
                        "</a></li>\n";
        out(html + "</ul>\n</section>\n");
    }
    // Data, never run: a script element of another type, every < > & in it
    // written as \u escapes.
    out("</main>\n<script type=\"application/json\" id=\"pictures\">{" + WordsJson() + "," + FixWordsJson() +
        ",\"pictures\":[\n");
    bool first = true;
    for (const auto& entry : entries) {
        if (entry.state != PictureEntry::State::WrongColours) continue;
        if (!first) out(",\n");
        out(PictureJson(entry));
        first = false;
    }
    out("\n]}</script>\n<script>");
    out(kPageScript);
    out("</script>\n</body>\n</html>\n");
}

}  // namespace

bool IsReportPage(std::string_view start) {
    constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
    if (!start.starts_with(kDoctype)) return false;
    const std::string_view rest = start.substr(kDoctype.size());
    if (rest.starts_with(kPageMarker)) return true;
    // Pages from before the marker: their head, then the title within it.
    constexpr std::string_view kEarlierHead =
        "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
        "content=\"default-src 'none'; img-src data:;";
    return rest.starts_with(kEarlierHead) && (rest.find("<title>Tintwell check: ") != std::string_view::npos ||
                                              rest.find("<title>Tintwell convert: ") != std::string_view::npos);
}

ReportPage::ReportPage(PageKind kind, std::size_t pictures) : kind_(kind), entries_(pictures) {}

void ReportPage::Clean(std::size_t index, const std::string& name) {
    std::lock_guard lock(mutex_);
    PictureEntry& entry = entries_.at(index);
    entry = {};
    entry.state = PictureEntry::State::Clean;
    entry.name = name;
}

void ReportPage::Unreadable(std::size_t index, const std::string& name, const std::string& reason) {
    std::lock_guard lock(mutex_);
    PictureEntry& entry = entries_.at(index);
    if (entry.state != PictureEntry::State::Missing) return;
    entry.state = PictureEntry::State::Unreadable;
    entry.name = name;
    entry.reason = reason;
}

void ReportPage::WrongColours(std::size_t index, const std::string& name, Picture& picture,
                              const OffPaletteSurvey& survey, std::vector<LikelyCause> causes,
                              std::optional<MakerGuess> maker, std::string note) {
    PictureEntry entry;
    entry.state = PictureEntry::State::WrongColours;
    entry.name = name;
    entry.note = std::move(note);
    entry.width = picture.Width();
    entry.height = picture.Height();
    // The colours that matter most first: most pixels, then first seen.
    std::vector<OffPaletteColour> colours = survey.listed;
    std::stable_sort(colours.begin(), colours.end(),
                     [](const OffPaletteColour& a, const OffPaletteColour& b) { return a.count > b.count; });
    const std::size_t listed = std::min(colours.size(), kMaxListedColours);
    entry.listed.assign(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(listed));
    entry.moreColours = survey.moreColours + (colours.size() - listed);
    entry.morePixels = survey.morePixels;
    for (std::size_t i = listed; i < colours.size(); ++i) entry.morePixels += colours[i].count;
    entry.causes = std::move(causes);
    entry.maker = maker;

    // How much of it the page shows: at most a square of kMaxShownSide, less
    // once the page's pixels run short, none once they are spent.
    int width = std::min(entry.width, kMaxShownSide);
    int height = std::min(entry.height, kMaxShownSide);
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t left = kPageShownPixels - shownPixels_;
        auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        if (pixels > left) {
            const double scale = std::sqrt(static_cast<double>(left) / static_cast<double>(pixels));
            width = std::max(1, static_cast<int>(width * scale));
            height = std::max(1, static_cast<int>(height * scale));
            pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
            if (pixels > left || pixels < kLeastShownPixels) width = height = 0;
        }
        shownPixels_ += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    }
    const bool shown = width > 0 && height > 0;
    if (shown) {
        // Centred on the first wrong pixel, inside the picture.
        const int firstX = survey.listed.empty() ? 0 : survey.listed[0].x;
        const int firstY = survey.listed.empty() ? 0 : survey.listed[0].y;
        entry.shownX = std::clamp(firstX - width / 2, 0, entry.width - width);
        entry.shownY = std::clamp(firstY - height / 2, 0, entry.height - height);
        entry.shownWidth = width;
        entry.shownHeight = height;
    }
    // What fix makes of it, by the very repair fix writes, which reads the
    // whole picture again: for a picture shown, and for one whose causes
    // (a smoothed edge, a curve) bring rules other than the nearest colour
    // into its rows; not when the survey already counted more colours than
    // fix takes. Of the rows it gives, only the part shown is kept.
    const bool otherRules = std::any_of(entry.causes.begin(), entry.causes.end(), [](const LikelyCause& cause) {
        return cause.fault == Fault::SmoothedEdges || cause.fault == Fault::ColourProfile;
    });
    std::vector<std::uint8_t> shownSlots;
    if (survey.listed.size() + survey.moreColours > kMaxFixColours) {
        entry.planned = shown;
        entry.verdict = FixPlan::Verdict::TooManyColours;
    } else if (shown || otherRules) {
        const FixOptions options;
        const auto shownWidth = static_cast<std::size_t>(width);
        std::vector<std::uint8_t> piece;
        const FixPlan plan = RepairPicture(
            picture, options,
            [&](const IndexedRowSource& rows, const RowsFinished& finished) {
                shownSlots.assign(shown ? shownWidth * static_cast<std::size_t>(height) : 0, 0);
                for (int y = 0; y < entry.height; ++y)
                    for (int x = 0; x < entry.width; x += options.pieceWidth) {
                        const int end = std::min(entry.width, x + options.pieceWidth);
                        piece.resize(static_cast<std::size_t>(end - x));
                        rows(y, x, piece);
                        if (!shown || y < entry.shownY || y >= entry.shownY + height) continue;
                        // The columns of this piece that are shown.
                        const int from = std::max(x, entry.shownX);
                        const int to = std::min(end, entry.shownX + width);
                        if (from < to)
                            std::copy(piece.begin() + (from - x), piece.begin() + (to - x),
                                      shownSlots.begin() + static_cast<std::ptrdiff_t>(
                                                               static_cast<std::size_t>(y - entry.shownY) * shownWidth +
                                                               static_cast<std::size_t>(from - entry.shownX)));
                    }
                finished();
            },
            {});
        if (plan.verdict == FixPlan::Verdict::Clean) throw FileChangedError();
        entry.planned = true;
        entry.verdict = plan.verdict;
        entry.tooFar = plan.tooFar.size();
        if (plan.verdict == FixPlan::Verdict::Ready) {
            // What became of the colours listed, the only ones the page names.
            std::unordered_map<Colour, const Replacement*> byColour;
            for (const Replacement& r : plan.replacements) byColour.emplace(r.colour, &r);
            for (const auto& wrong : entry.listed)
                if (const auto found = byColour.find(wrong.colour); found != byColour.end())
                    entry.repaired.push_back(*found->second);
        } else {
            shownSlots.clear();
        }
    }
    if (shown) {
        // fix's slot for every pixel shown; where each Babyz pixel keeps its
        // own (lowest) slot, as fix's repair leaves it and the page knows,
        // only those of the wrong pixels are kept.
        const bool repaired = !shownSlots.empty();
        bool babyzKept = true;
        std::size_t at = 0;
        entry.png = EncodeColourPng(width, height, [&](int y, int, std::span<Colour> row) {
            picture.ReadRow(entry.shownY + y, entry.shownX, row);
            if (!repaired) return;
            for (const Colour colour : row) {
                const int own = FindPaletteIndex(colour);
                if (own < 0)
                    entry.fixedWrong.push_back(shownSlots[at]);
                else
                    babyzKept = babyzKept && own == shownSlots[at];
                ++at;
            }
        });
        picture.ConfirmUnchanged();
        if (repaired && !babyzKept) {
            entry.fixedWrong.clear();
            entry.fixedPng = EncodeColourPng(width, height, [&](int y, int, std::span<Colour> row) {
                for (std::size_t x = 0; x < row.size(); ++x)
                    row[x] = Colour::FromRrggbb(shownSlots[static_cast<std::size_t>(y) * row.size() + x]);
            });
        }
    }
    std::lock_guard lock(mutex_);
    entries_.at(index) = std::move(entry);
}

std::string ReportPage::Html() const {
    std::lock_guard lock(mutex_);
    return PageHtml(kind_, entries_);
}

void ReportPage::Write(const std::string& path) const {
    std::lock_guard lock(mutex_);
    PendingOutput output(path);
    WritePage(kind_, entries_, [&output](std::string_view text) {
        output.Append({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    });
    output.Commit();
}

std::string PageHtml(PageKind kind, const std::vector<PictureEntry>& entries) {
    std::string html;
    WritePage(kind, entries, [&html](std::string_view text) { html += text; });
    return html;
}

}  // namespace tintwell::report
