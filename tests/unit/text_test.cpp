// The vector font against the recording video core: every glyph's segments checked against an
// independent reading of the reference glyph table, the text layout, the bold line width, and the
// report of characters the font lacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/vexa.h"
#include "support/recording.h"
#include "support/reports.h"

namespace {

// The reference glyph table, kept exactly as written (en dashes join the two points of a segment).
const char* const reference_glyphs = R"(
| `!` | 7 | a4–b4, b4–b3, b3–a3, a3–a4, (ab,3)–b0, b0–a0, a0–(ab,3) |
| `#` | 4 | (c-k,0)–(b-k,4), (d+k,0)–(c+k,4), (a,12)–(e,12), (e,23)–(a,23) |
| `'` | 3 | a1–b0, b0–a0, a0–a1 |
| `(` | 3 | b0–a1, a1–a3, a3–b4 |
| `)` | 3 | a0–b1, b1–b3, b3–a4 |
| `+` | 8 | (a,12)–(e,12), (e,12)–(e,23), (e,23)–(a,23), (a,23)–(a,12), (bc,t)–(bc,t+w), (bc,t+w)–(cd,t+w), (cd,t+w)–(cd,t), (cd,t)–(bc,t) |
| `,` | 3 | a4–b3, b3–a3, a3–a4 |
| `-` | 4 | (a,12)–(e,12), (e,12)–(e,23), (e,23)–(a,23), (a,23)–(a,12) |
| `.` | 4 | a4–b4, b4–b3, b3–a3, a3–a4 |
| `/` | 1 | a4–b0 |
| `0` | 9 | a1–a3, e1–e3, b0–d0, b4–d4, b4–a3, b0–a1, d4–e3, d0–e1, (e-k,0+k)–(a+k,4-k) |
| `1` | 3 | c0–c4, c0–b1, b4–d4 |
| `2` | 5 | a1–b0, b0–d0, d0–e1, e1–a4, a4–e4 |
| `3` | 8 | a1–b0, b0–d0, d0–e1, e1–e3, e3–d4, d4–b4, b4–a3, c2–e2 |
| `4` | 3 | a0–a2, a2–e2, e0–e4 |
| `5` | 6 | a0–e0, a0–a2, a2–d2, d2–e3, e3–d4, d4–a4 |
| `6` | 5 | a0–c0, a0–a4, a4–e4, e4–e2, e2–a2 |
| `7` | 3 | a0–a1, a0–e0, e0–e4 |
| `8` | 5 | a0–a4, a4–e4, e4–e0, e0–a0, a2–e2 |
| `9` | 4 | a0–a2, e4–e0, e0–a0, a2–e2 |
| `:` | 8 | a0–a1, a1–b1, b1–b0, b0–a0, a4–a3, a3–b3, b3–b4, b4–a4 |
| `?` | 5 | a0–e0, e0–e2, e2–c2, c2–(c,3-k), (c,3+k)–c4 |
| `A` | 6 | a4–a1, e4–e1, b0–d0, b0–a1, d0–e1, a2–e2 |
| `B` | 7 | a0–a4, e1–e3, a0–d0, a4–d4, d4–e3, d0–e1, a2–e2 |
| `C` | 5 | a1–a3, b0–e0, b4–e4, b4–a3, b0–a1 |
| `D` | 6 | a0–a4, e1–e3, a0–d0, a4–d4, d4–e3, d0–e1 |
| `E` | 4 | a0–a4, a0–e0, a4–e4, a2–c2 |
| `F` | 3 | a0–a4, a0–e0, a2–c2 |
| `G` | 9 | a1–a3, e2–e3, e2–c2, b0–d0, b4–d4, b4–a3, b0–a1, d4–e3, d0–e1 |
| `H` | 3 | a0–a4, e0–e4, a2–e2 |
| `I` | 3 | a0–e0, a4–e4, c0–c4 |
| `J` | 5 | c0–e0, e0–e3, e3–d4, d4–b4, b4–a3 |
| `K` | 3 | a0–a4, a2–e4, a2–e0 |
| `L` | 2 | a0–a4, a4–e4 |
| `M` | 4 | a0–a4, a0–c2, c2–e0, e0–e4 |
| `N` | 3 | a0–a4, e0–e4, a0–e4 |
| `O` | 8 | a1–a3, e1–e3, b0–d0, b4–d4, b4–a3, b0–a1, d4–e3, d0–e1 |
| `P` | 5 | a4–a0, e1–e2, a0–d0, a2–e2, d0–e1 |
| `Q` | 9 | a1–a3, e1–e3, b0–d0, b4–d4, b4–a3, b0–a1, d4–e3, d0–e1, e4–c2 |
| `R` | 6 | a4–a0, e1–e2, a0–d0, a2–e2, d0–e1, a2–e4 |
| `S` | 9 | b2–a1, e3–d2, b4–d4, b0–d0, b0–a1, b4–a3, d0–e1, b2–d2, d4–e3 |
| `T` | 2 | a0–e0, c0–c4 |
| `U` | 5 | a0–a3, a3–b4, b4–d4, d4–e3, e3–e0 |
| `V` | 2 | a0–c4, c4–e0 |
| `W` | 4 | a0–a4, a4–c2, c2–e4, e4–e0 |
| `X` | 2 | a0–e4, e0–a4 |
| `Y` | 3 | a0–c2, e0–c2, c2–c4 |
| `Z` | 3 | a0–e0, e0–a4, a4–e4 |
| `_` | 1 | a4–e4 |
| `~` | 5 | a1–e1, a3–e3, a1–a3, e1–e3, a3–e1 |
)";

// The separator is a three-byte sequence, so Split below has to match a multi-character string
// rather than a single char.
const std::string en_dash = "\xe2\x80\x93"; // the en dash between a segment's points

// ReferenceTableIsReadWhole checks count against segments.size(), which catches a row whose
// segment list was split wrongly.
struct RefGlyph {
    char ch;
    size_t count;                                              // the table's own segment count
    std::vector<std::pair<std::string, std::string>> segments; // points as written
};

// Returns every piece between separators, empty ones included: with no match the whole text is one
// piece, and a trailing separator leaves an empty last piece, so Split("a, ", ", ") is {"a", ""}.
std::vector<std::string> Split(const std::string& text, const std::string& by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + by.size();
    }
}

// Strips spaces only; an empty or all-space string gives an empty string.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The static is built on the first call and shared by every later test; a bad row or segment fails
// whichever test calls first and is then skipped, and the row count check then exposes it.
const std::vector<RefGlyph>& Reference() {
    static const std::vector<RefGlyph> table = [] {
        std::vector<RefGlyph> rows;
        std::istringstream in(reference_glyphs);
        std::string line;
        while (std::getline(in, line)) {
            // The raw string opens with a line end, so its first line is empty.
            if (line.empty()) continue;
            // "| `c` | n | p–p, p–p |": the cells between the bars.
            std::vector<std::string> cells = Split(line, " | ");
            if (cells.size() != 3) {
                ADD_FAILURE() << "bad reference row: " << line;
                continue;
            }
            RefGlyph g;
            // Index 3 is the character after "| `".
            g.ch = cells[0][3];
            g.count = std::stoul(cells[1]);
            std::string segs = cells[2].substr(0, cells[2].size() - 2); // drop " |"
            // The comma inside a point such as "(c-k,0)" has no space after it, so a parenthesised
            // point is never cut apart.
            for (const std::string& seg : Split(segs, ", ")) {
                // Anything other than two ends is reported and left out, which also makes the
                // row's segment count disagree with the table's.
                std::vector<std::string> ends = Split(Trim(seg), en_dash);
                if (ends.size() != 2) {
                    ADD_FAILURE() << "bad segment '" << seg << "' for " << g.ch;
                    continue;
                }
                g.segments.push_back({ends[0], ends[1]});
            }
            rows.push_back(g);
        }
        return rows;
    }();
    return table;
}

// The named points of a glyph box, worked out from their definitions.
struct RefBox {
    // Columns a to e sit at x, x+q, x+w/2, x+w-q and x+w, and rows 0 to 4 at y, y+q, y+h/2, y+h-q
    // and y+h, with q taken from the width for both; for {100, 50, 16, 16} that gives columns 100,
    // 104, 108, 112, 116.
    int x, y, w, h;
    int q() const { return w / 4; }
    int k() const { return q() / 2; }

    // A three-character name such as "c-k" moves a column by k; a two-letter name such as "bc" is
    // the int midpoint of two columns, truncating toward zero: in {-37, -211, 27, 40}, b is -31
    // and c is -24, so bc is -55/2 = -27, where a floor would give -28.
    int Column(const std::string& name) const {
        if (name.size() == 3) { // "c-k", "a+k" ...
            int base = Column(name.substr(0, 1));
            return name[1] == '+' ? base + k() : base - k();
        }
        if (name.size() == 2) return (Column(name.substr(0, 1)) + Column(name.substr(1, 1))) / 2;
        switch (name[0]) {
        case 'a': return x;
        case 'b': return x + q();
        case 'c': return x + w / 2;
        case 'd': return x + w - q();
        case 'e': return x + w;
        }
        ADD_FAILURE() << "column " << name;
        return 0;
    }

    // "t" to "t+w" is a square of side w centred on the box's height, which the upright bar of '+'
    // spans.
    int Row(const std::string& name) const {
        // For {1201, 903, 33, 20} this is 903 + (-13/2) = 897, above the box's top.
        if (name == "t") return y + (h - w) / 2;
        // These must come before the three-character rule, which would read "t+w" as row "t" plus
        // k.
        if (name == "t+w") return Row("t") + w;
        if (name.size() == 3) return name[1] == '+' ? Row(name.substr(0, 1)) + k() : Row(name.substr(0, 1)) - k();
        if (name.size() == 2) return (Row(name.substr(0, 1)) + Row(name.substr(1, 1))) / 2;
        switch (name[0]) {
        case '0': return y;
        case '1': return y + q();
        case '2': return y + h / 2;
        case '3': return y + h - q();
        case '4': return y + h;
        }
        ADD_FAILURE() << "row " << name;
        return 0;
    }

    // "a4" or "(c-k,0)".
    std::pair<int, int> Point(const std::string& p) const {
        // For "(c-k,0)" the comma is at index 4, so the column is "c-k" and the row is what lies
        // before the closing bracket, "0"; a bare "a4" takes its first letter as column and the
        // rest as row.
        if (p.front() == '(') {
            size_t comma = p.find(',');
            return {Column(p.substr(1, comma - 1)), Row(p.substr(comma + 1, p.size() - comma - 2))};
        }
        return {Column(p.substr(0, 1)), Row(p.substr(1))};
    }
};

// Two entries per segment in drawing order; equality needs the same order and direction, not just
// the same set of segments.
struct Points {
    std::vector<short> xs, ys;
    bool operator==(const Points& o) const { return xs == o.xs && ys == o.ys; }
};

// A space before each segment's first point and a dash before its second make failure messages
// read as " (x,y)-(x,y)".
std::ostream& operator<<(std::ostream& out, const Points& p) {
    for (size_t i = 0; i < p.xs.size() && i < p.ys.size(); ++i)
        out << (i % 2 ? "-" : " ") << "(" << p.xs[i] << "," << p.ys[i] << ")";
    return out;
}

// Endpoints go out in table order, first end then second, each cast to short as the font's
// coordinates are.
Points Expected(const RefGlyph& g, const RefBox& box) {
    Points p;
    for (const auto& seg : g.segments)
        for (const std::string& end : {seg.first, seg.second}) {
            auto xy = box.Point(end);
            p.xs.push_back(static_cast<short>(xy.first));
            p.ys.push_back(static_cast<short>(xy.second));
        }
    return p;
}

// A character missing from the table fails the test and yields an empty glyph, whose Expected
// points are empty.
const RefGlyph& RefFor(char c) {
    for (const RefGlyph& g : Reference())
        if (g.ch == c) return g;
    static RefGlyph none;
    ADD_FAILURE() << "no reference glyph " << c;
    return none;
}

class TextTest : public ::testing::Test {
protected:
    // The one DrawLines that a ui_linetext call makes.
    Points Draw(const std::string& text, short x, short y, short w, short h, int width = 1,
                Vorpane::Video::Base::Color color = ui_white) {
        // Cleared first so the two counts below see only this ui_linetext call.
        engine.video.Reset();
        ui_linetext(text, x, y, w, h, width, color);
        std::vector<testkit::Call> lines = engine.video.Named("DrawLines");
        EXPECT_EQ(lines.size(), 1u) << "for \"" << text << "\"";
        EXPECT_EQ(engine.video.calls.size(), 1u) << "nothing but one DrawLines";
        Points p;
        // With no DrawLines the empty result fails the caller's comparison instead of indexing
        // past the end.
        if (lines.empty()) return p;
        p.xs = lines[0].xs;
        p.ys = lines[0].ys;
        return p;
    }

    testkit::TestEngine engine;
};

} // namespace

TEST_F(TextTest, ReferenceTableIsReadWhole) {
    // A misread reference would make the comparison below vacuous.
    ASSERT_EQ(Reference().size(), 50u);
    // Each row's own count cell must match the segments parsed from it, so a segment lost within a
    // row is named here.
    for (const RefGlyph& g : Reference()) EXPECT_EQ(g.segments.size(), g.count) << g.ch;
}

TEST_F(TextTest, EveryGlyphMatchesTheReferenceAtThreeBoxSizes) {
    // Square and even; odd width on an even height at negative coordinates (midpoints truncate
    // toward zero); wider than high, so the upright bar of + starts above the box.
    const RefBox boxes[] = {{100, 50, 16, 16}, {-37, -211, 27, 40}, {1201, 903, 33, 20}};
    for (const RefBox& box : boxes) {
        for (const RefGlyph& g : Reference()) {
            SCOPED_TRACE(std::string("glyph ") + g.ch + " in " + std::to_string(box.w) + "x" + std::to_string(box.h));
            // Drawing each glyph as one-character text also checks that it starts at the box's own
            // x and y.
            EXPECT_EQ(Draw(std::string(1, g.ch), static_cast<short>(box.x), static_cast<short>(box.y),
                           static_cast<short>(box.w), static_cast<short>(box.h)),
                      Expected(g, box));
        }
    }
}

TEST_F(TextTest, LetterAInASixteenBox) {
    // The anchor: written out by hand, not derived from the reference reader.
    Points p = Draw("A", 0, 0, 16, 16);
    // From columns and rows 0, 4, 8, 12, 16: a4–a1 gives (0,16) then (0,4), e4–e1 gives (16,16)
    // then (16,4), and the last segment a2–e2 gives (0,8) then (16,8).
    Points want{{0, 0, 16, 16, 4, 12, 4, 0, 12, 16, 0, 16}, {16, 4, 16, 4, 0, 0, 0, 4, 0, 4, 8, 8}};
    EXPECT_EQ(p, want);
    // A tall box keeps insets of a quarter of the width.
    p = Draw("A", 0, 0, 16, 32);
    EXPECT_EQ(p.ys[1], 4);
    EXPECT_EQ(p.ys[0], 32);
    EXPECT_EQ(p.ys[10], 16);
}

TEST_F(TextTest, LayoutTable) {
    // The advance is w + w/4 and the line step h + h/4, the rule that gives 5 and 10 for the 4 by
    // 8 box below and 20 for a 16 box.
    const short x = 40, y = 30, w = 20, h = 28; // q = 5: glyphs advance 25; lines step 28 + 7
    const RefGlyph &a = RefFor('A'), &b = RefFor('B'), &i = RefFor('I'), &tilde = RefFor('~');
    // Glyph points are appended in reading order, since the whole text must come out of one
    // DrawLines call.
    auto join = [](std::vector<Points> parts) {
        Points all;
        for (const Points& p : parts) {
            all.xs.insert(all.xs.end(), p.xs.begin(), p.xs.end());
            all.ys.insert(all.ys.end(), p.ys.begin(), p.ys.end());
        }
        return all;
    };
    // The last text is two literals because a hex escape takes every hex digit after it, and
    // "\x01B" would be one escape.
    struct Case {
        const char* what;
        std::string text;
        Points want;
    } cases[] = {
        {"empty", "", Points{}},
        {"blanks and line ends only", "  \n \n", Points{}},
        {"capitals", "AB", join({Expected(a, {x, y, w, h}), Expected(b, {x + 25, y, w, h})})},
        {"lower case draws as capitals", "ab", join({Expected(a, {x, y, w, h}), Expected(b, {x + 25, y, w, h})})},
        {"line end returns to the start x", "A\nB", join({Expected(a, {x, y, w, h}), Expected(b, {x, y + 35, w, h})})},
        {"blank advances like a glyph", "A B", join({Expected(a, {x, y, w, h}), Expected(b, {x + 50, y, w, h})})},
        {"line end after an advance", "AI\n\nI",
         join({Expected(a, {x, y, w, h}), Expected(i, {x + 25, y, w, h}), Expected(i, {x, y + 70, w, h})})},
        {"unknown keeps the layout",
         "A\x01"
         "B",
         join({Expected(a, {x, y, w, h}), Expected(tilde, {x + 25, y, w, h}), Expected(b, {x + 50, y, w, h})})},
    };
    // Empty and blank-only texts must still give exactly one DrawLines call, as Draw checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Draw(c.text, x, y, w, h), c.want);
    }
}

// 65536 + 3 is 65539, and the core must receive 3; args[0] and args[1] of the recorded call hold
// colour and width.
TEST_F(TextTest, ColourAndLowSixteenBitsOfTheWidthReachTheCore) {
    ui_linetext("A", 0, 0, 8, 8, 65536 + 3, ui_orange);
    ASSERT_EQ(engine.video.Count("DrawLines"), 1u);
    EXPECT_EQ(engine.video.calls[0].args[0], ui_orange);
    EXPECT_EQ(engine.video.calls[0].args[1], 3);
}

TEST_F(TextTest, TextsLongerThanSixteenBitsAreDrawnWhole) {
    // 70,000 underscores and a last I on a new line: a 16-bit index would never reach the end.
    const short x = 10, y = 20, w = 4, h = 8; // advance 5; line step 10
    std::string text(70000, '_');
    text += "\nI";
    Points p = Draw(text, x, y, w, h);
    // Each '_' is the single segment a4–e4, two points, and 'I' has three segments, so 70000 * 2 +
    // 6 = 140006 points.
    ASSERT_EQ(p.xs.size(), 70000u * 2 + 3 * 2);
    // The pen wraps in 16 bits, as every coordinate of the font does.
    short last = static_cast<short>(static_cast<uint16_t>(x + 69999 * 5));
    EXPECT_EQ(p.xs[69999 * 2], last);
    EXPECT_EQ(p.xs[69999 * 2 + 1], static_cast<short>(static_cast<uint16_t>(last + w)));
    Points tail;
    // The final six points are the 'I', which the line end has sent back to x 10 and down to y 30.
    tail.xs.assign(p.xs.end() - 6, p.xs.end());
    tail.ys.assign(p.ys.end() - 6, p.ys.end());
    EXPECT_EQ(tail, Expected(RefFor('I'), {x, y + 10, w, h}));
}

TEST_F(TextTest, UnknownCharactersAreReportedOncePerRunAndDrawnAsTilde) {
    // Error_Text builds each expected line from this signature, the file and the message, so whole
    // report lines are compared.
    const std::string function =
        "void ui_linetext(std::string, short int, short int, short int, short int, int, Vorpane::Video::Color)";
    testkit::ReportCapture reports;
    for (int frame = 0; frame < 3; ++frame) {
        // Glyphs advance 20 in a 16 box, so the three characters start at x 0, 20 and 40.
        Points p = Draw("$A$", 0, 0, 16, 16);
        Points want;
        for (auto part : {Expected(RefFor('~'), {0, 0, 16, 16}), Expected(RefFor('A'), {20, 0, 16, 16}),
                          Expected(RefFor('~'), {40, 0, 16, 16})}) {
            want.xs.insert(want.xs.end(), part.xs.begin(), part.xs.end());
            want.ys.insert(want.ys.end(), part.ys.begin(), part.ys.end());
        }
        EXPECT_EQ(p, want) << "frame " << frame;
    }
    // Bytes that would break the log line are written as escapes; the code is signed.
    Draw(std::string("%\r\xc8%"), 0, 0, 16, 16);
    // Both characters were reported by the line above, so this draw adds no report line.
    Draw(std::string("\r\xc8"), 0, 0, 16, 16);
    std::vector<std::string> want = {
        Error_Text("../src/game/ui", function, 520, "unknown character $ (36)"),
        Error_Text("../src/game/ui", function, 520, "unknown character % (37)"),
        Error_Text("../src/game/ui", function, 520, "unknown character \\x0d (13)"),
        Error_Text("../src/game/ui", function, 520, "unknown character \\xc8 (-56)"),
    };
    // Four lines in all: '$' once despite six draws, '%' once despite two, carriage return and
    // 0xc8 once each despite two draws; 0xc8 is 200 unsigned and -56 as a signed char.
    EXPECT_EQ(reports.lines, want);
}

TEST_F(TextTest, EveryCharacterOutsideTheFontDrawsAsTilde) {
    // Line end and blank, the 50 table characters and the 26 lower-case letters that draw as
    // capitals make 78 known codes.
    std::set<unsigned char> known = {'\n', ' '};
    for (const RefGlyph& g : Reference()) {
        known.insert(static_cast<unsigned char>(g.ch));
        if (g.ch >= 'A' && g.ch <= 'Z') known.insert(static_cast<unsigned char>(g.ch - 'A' + 'a'));
    }
    ASSERT_EQ(known.size(), 2u + 50u + 26u);
    // Other tests draw these; every other character is reported here, each once.
    const std::set<unsigned char> reserved = {'$', '%', '\r', 0xc8, 0x01};
    testkit::ReportCapture reports;
    size_t unknown = 0;
    const Points tilde = Expected(RefFor('~'), {7, 9, 12, 18});
    for (int c = 0; c < 256; ++c) {
        if (known.count(static_cast<unsigned char>(c)) || reserved.count(static_cast<unsigned char>(c))) continue;
        ++unknown;
        EXPECT_EQ(Draw(std::string(1, static_cast<char>(c)), 7, 9, 12, 18), tilde) << "code " << c;
    }
    // 256 - 78 - 5 = 173 codes are tried.
    EXPECT_EQ(unknown, 256u - known.size() - reserved.size());
    EXPECT_EQ(reports.lines.size(), unknown);
}

// The table gives the expected line width for each glyph size and window size, and the bold
// routine must draw exactly the plain routine's segments.
TEST_F(TextTest, BoldWidthFollowsGlyphSizeAgainstTheWindowScale) {
    struct Case {
        const char* what;
        double width, height; // 0: the setting is absent
        short w, h;
        int line;
    } cases[] = {
        {"design size, small", 1360, 1020, 16, 16, 2},
        {"design size, one side small", 1360, 1020, 100, 16, 2},
        {"design size, 20", 1360, 1020, 20, 20, 3},
        {"design size, 24 is still 3", 1360, 1020, 24, 40, 3},
        {"design size, 48", 1360, 1020, 30, 48, 4},
        {"design size, large", 1360, 1020, 49, 49, 5},
        {"small window: 4 times 0.75", 800, 600, 20, 20, 3},
        {"small window: 2 times 0.75", 800, 600, 8, 8, 1},
        {"small window: 5 times 0.75", 800, 600, 40, 40, 3},
        {"wide window, the height decides", 1920, 1020, 20, 20, 3},
        {"large window", 2720, 2040, 40, 40, 3},
        {"no window size: scale 0", 0, 0, 20, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so one case's window size cannot carry into the next, which lets the
        // last case run with neither key set.
        engine.video.settings.clear();
        if (c.width) engine.video.settings["width"].AssignNumber(c.width);
        if (c.height) engine.video.settings["height"].AssignNumber(c.height);
        engine.video.Reset();
        ui_linetext_bold("Ab", 3, 4, c.w, c.h, ui_cyan);
        // Copied out before Draw below, which resets the recorder.
        std::vector<testkit::Call> lines = engine.video.Named("DrawLines");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].args[1], c.line);
        EXPECT_EQ(lines[0].args[0], ui_cyan);
        // The same segments as the plain routine draws.
        Points plain = Draw("Ab", 3, 4, c.w, c.h);
        EXPECT_EQ(lines[0].xs, plain.xs);
        EXPECT_EQ(lines[0].ys, plain.ys);
    }
}
