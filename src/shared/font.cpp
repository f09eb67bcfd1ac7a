// The glyph table: every glyph is a list of straight segments between named points of its box.
#include "shared/font.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vecfont {
namespace {

// Columns of a glyph box. q = w/4 and k = q/2 (an eighth of the width, taken from q).
enum Column : uint8_t {
    col_a,  // x
    col_b,  // x + q
    col_c,  // x + w/2
    col_d,  // x + w - q
    col_e,  // x + w
    col_ab, // midpoints of two columns
    col_bc,
    col_cd,
    col_c_mk, // columns moved by k
    col_c_pk,
    col_b_mk,
    col_d_pk,
    col_a_pk,
    col_e_mk,
    column_count
};

// Rows. The insets of rows 1 and 3 are a quarter of the WIDTH, so tall boxes keep small bevels.
enum Row : uint8_t {
    row_0,  // y
    row_1,  // y + q
    row_2,  // y + h/2
    row_3,  // y + h - q
    row_4,  // y + h
    row_12, // midpoints of two rows
    row_23,
    row_t,    // y + (h - w)/2: the top of a square standing on the centre
    row_tw,   // that row plus w
    row_0_pk, // rows moved by k
    row_4_mk,
    row_3_mk,
    row_3_pk,
    row_count
};

struct Name {
    const char* text;
    uint8_t id;
};

const Name column_names[] = {{"a", col_a},      {"b", col_b},      {"c", col_c},      {"d", col_d},
                             {"e", col_e},      {"ab", col_ab},    {"bc", col_bc},    {"cd", col_cd},
                             {"c-k", col_c_mk}, {"c+k", col_c_pk}, {"b-k", col_b_mk}, {"d+k", col_d_pk},
                             {"a+k", col_a_pk}, {"e-k", col_e_mk}};
const Name row_names[] = {{"0", row_0},      {"1", row_1},      {"2", row_2},     {"3", row_3},    {"4", row_4},
                          {"12", row_12},    {"23", row_23},    {"t", row_t},     {"t+w", row_tw}, {"0+k", row_0_pk},
                          {"4-k", row_4_mk}, {"3-k", row_3_mk}, {"3+k", row_3_pk}};

// One row per character, segments in the order and direction they are emitted. A point is a
// column letter with a row digit ("a4"), or "(column,row)" for the further points.
struct GlyphRow {
    char ch;
    const char* segments;
};

const GlyphRow glyph_rows[] = {
    {'!', "a4-b4 b4-b3 b3-a3 a3-a4 (ab,3)-b0 b0-a0 a0-(ab,3)"},
    {'#', "(c-k,0)-(b-k,4) (d+k,0)-(c+k,4) (a,12)-(e,12) (e,23)-(a,23)"},
    {'\'', "a1-b0 b0-a0 a0-a1"},
    {'(', "b0-a1 a1-a3 a3-b4"},
    {')', "a0-b1 b1-b3 b3-a4"},
    {'+', "(a,12)-(e,12) (e,12)-(e,23) (e,23)-(a,23) (a,23)-(a,12) "
          "(bc,t)-(bc,t+w) (bc,t+w)-(cd,t+w) (cd,t+w)-(cd,t) (cd,t)-(bc,t)"},
    {',', "a4-b3 b3-a3 a3-a4"},
    {'-', "(a,12)-(e,12) (e,12)-(e,23) (e,23)-(a,23) (a,23)-(a,12)"},
    {'.', "a4-b4 b4-b3 b3-a3 a3-a4"},
    {'/', "a4-b0"},
    {'0', "a1-a3 e1-e3 b0-d0 b4-d4 b4-a3 b0-a1 d4-e3 d0-e1 (e-k,0+k)-(a+k,4-k)"},
    {'1', "c0-c4 c0-b1 b4-d4"},
    {'2', "a1-b0 b0-d0 d0-e1 e1-a4 a4-e4"},
    {'3', "a1-b0 b0-d0 d0-e1 e1-e3 e3-d4 d4-b4 b4-a3 c2-e2"},
    {'4', "a0-a2 a2-e2 e0-e4"},
    {'5', "a0-e0 a0-a2 a2-d2 d2-e3 e3-d4 d4-a4"},
    {'6', "a0-c0 a0-a4 a4-e4 e4-e2 e2-a2"},
    {'7', "a0-a1 a0-e0 e0-e4"},
    {'8', "a0-a4 a4-e4 e4-e0 e0-a0 a2-e2"},
    {'9', "a0-a2 e4-e0 e0-a0 a2-e2"},
    {':', "a0-a1 a1-b1 b1-b0 b0-a0 a4-a3 a3-b3 b3-b4 b4-a4"},
    {'?', "a0-e0 e0-e2 e2-c2 c2-(c,3-k) (c,3+k)-c4"},
    {'A', "a4-a1 e4-e1 b0-d0 b0-a1 d0-e1 a2-e2"},
    {'B', "a0-a4 e1-e3 a0-d0 a4-d4 d4-e3 d0-e1 a2-e2"},
    {'C', "a1-a3 b0-e0 b4-e4 b4-a3 b0-a1"},
    {'D', "a0-a4 e1-e3 a0-d0 a4-d4 d4-e3 d0-e1"},
    {'E', "a0-a4 a0-e0 a4-e4 a2-c2"},
    {'F', "a0-a4 a0-e0 a2-c2"},
    {'G', "a1-a3 e2-e3 e2-c2 b0-d0 b4-d4 b4-a3 b0-a1 d4-e3 d0-e1"},
    {'H', "a0-a4 e0-e4 a2-e2"},
    {'I', "a0-e0 a4-e4 c0-c4"},
    {'J', "c0-e0 e0-e3 e3-d4 d4-b4 b4-a3"},
    {'K', "a0-a4 a2-e4 a2-e0"},
    {'L', "a0-a4 a4-e4"},
    {'M', "a0-a4 a0-c2 c2-e0 e0-e4"},
    {'N', "a0-a4 e0-e4 a0-e4"},
    {'O', "a1-a3 e1-e3 b0-d0 b4-d4 b4-a3 b0-a1 d4-e3 d0-e1"},
    {'P', "a4-a0 e1-e2 a0-d0 a2-e2 d0-e1"},
    {'Q', "a1-a3 e1-e3 b0-d0 b4-d4 b4-a3 b0-a1 d4-e3 d0-e1 e4-c2"},
    {'R', "a4-a0 e1-e2 a0-d0 a2-e2 d0-e1 a2-e4"},
    {'S', "b2-a1 e3-d2 b4-d4 b0-d0 b0-a1 b4-a3 d0-e1 b2-d2 d4-e3"},
    {'T', "a0-e0 c0-c4"},
    {'U', "a0-a3 a3-b4 b4-d4 d4-e3 e3-e0"},
    {'V', "a0-c4 c4-e0"},
    {'W', "a0-a4 a4-c2 c2-e4 e4-e0"},
    {'X', "a0-e4 e0-a4"},
    {'Y', "a0-c2 e0-c2 c2-c4"},
    {'Z', "a0-e0 e0-a4 a4-e4"},
    {'_', "a4-e4"},
    {'~', "a1-e1 a3-e3 a1-a3 e1-e3 a3-e1"},
};

struct Point {
    uint8_t column, row;
};

struct Segment {
    Point from, to;
};

typedef std::vector<Segment> Glyph;

bool Lookup(const Name* names, size_t n, const std::string& text, uint8_t& id) {
    for (size_t i = 0; i < n; ++i)
        if (text == names[i].text) {
            id = names[i].id;
            return true;
        }
    return false;
}

// "a4" or "(c-k,0)".
bool ParsePoint(const std::string& text, Point& p) {
    std::string column, row;
    if (text.size() > 2 && text.front() == '(' && text.back() == ')') {
        size_t comma = text.find(',');
        if (comma == std::string::npos) return false;
        column = text.substr(1, comma - 1);
        row = text.substr(comma + 1, text.size() - comma - 2);
    } else if (text.size() == 2) {
        column = text.substr(0, 1);
        row = text.substr(1, 1);
    } else {
        return false;
    }
    return Lookup(column_names, sizeof column_names / sizeof column_names[0], column, p.column) &&
           Lookup(row_names, sizeof row_names / sizeof row_names[0], row, p.row);
}

Glyph ParseGlyph(const char* segments) {
    Glyph glyph;
    const char* p = segments;
    while (*p) {
        while (*p == ' ') ++p;
        const char* end = p;
        while (*end && *end != ' ') ++end;
        std::string token(p, end);
        p = end;
        if (token.empty()) continue;
        // The separating dash is the one outside brackets; the points' own "c-k" sit inside them.
        size_t depth = 0, dash = std::string::npos;
        for (size_t i = 0; i < token.size(); ++i) {
            if (token[i] == '(') ++depth;
            if (token[i] == ')' && depth) --depth;
            if (token[i] == '-' && depth == 0) {
                dash = i;
                break;
            }
        }
        Segment s;
        if (dash != std::string::npos && ParsePoint(token.substr(0, dash), s.from) &&
            ParsePoint(token.substr(dash + 1), s.to))
            glyph.push_back(s);
    }
    return glyph;
}

// The table by byte; lower case shares the capitals. An empty entry is a character the font lacks.
struct Font {
    std::array<Glyph, 256> glyphs;
    Font() {
        for (const GlyphRow& row : glyph_rows) {
            unsigned char c = static_cast<unsigned char>(row.ch);
            glyphs[c] = ParseGlyph(row.segments);
            if (c >= 'A' && c <= 'Z') glyphs[c - 'A' + 'a'] = glyphs[c];
        }
    }
};

const Font& TheFont() {
    static const Font font;
    return font;
}

inline short Wrap(int v) { return static_cast<short>(static_cast<int16_t>(static_cast<uint16_t>(v))); }

// Every named point of one glyph box, in 16-bit arithmetic that wraps like the pen does.
struct Box {
    short col[column_count];
    short row[row_count];

    Box(short x, short y, int w, int h, int q, int k, int hw, int hh) {
        col[col_a] = x;
        col[col_b] = Wrap(x + q);
        col[col_c] = Wrap(x + hw);
        col[col_d] = Wrap(x + w - q);
        col[col_e] = Wrap(x + w);
        col[col_ab] = Wrap((col[col_a] + col[col_b]) / 2);
        col[col_bc] = Wrap((col[col_b] + col[col_c]) / 2);
        col[col_cd] = Wrap((col[col_c] + col[col_d]) / 2);
        col[col_c_mk] = Wrap(col[col_c] - k);
        col[col_c_pk] = Wrap(col[col_c] + k);
        col[col_b_mk] = Wrap(col[col_b] - k);
        col[col_d_pk] = Wrap(col[col_d] + k);
        col[col_a_pk] = Wrap(col[col_a] + k);
        col[col_e_mk] = Wrap(col[col_e] - k);
        row[row_0] = y;
        row[row_1] = Wrap(y + q);
        row[row_2] = Wrap(y + hh);
        row[row_3] = Wrap(y + h - q);
        row[row_4] = Wrap(y + h);
        row[row_12] = Wrap((row[row_1] + row[row_2]) / 2);
        row[row_23] = Wrap((row[row_2] + row[row_3]) / 2);
        row[row_t] = Wrap(y + (h - w) / 2);
        row[row_tw] = Wrap(row[row_t] + w);
        row[row_0_pk] = Wrap(row[row_0] + k);
        row[row_4_mk] = Wrap(row[row_4] - k);
        row[row_3_mk] = Wrap(row[row_3] - k);
        row[row_3_pk] = Wrap(row[row_3] + k);
    }
};

} // namespace

void Layout(const std::string& text, short x, short y, short w, short h, std::vector<short>& xs, std::vector<short>& ys,
            void (*unknown)(unsigned char), const char* lacking) {
    const Font& font = TheFont();
    const Glyph& tilde = font.glyphs[static_cast<unsigned char>('~')];
    const int q = w / 4, k = q / 2, hw = w / 2, hh = h / 2;
    const short start = x;
    // Most glyphs have three to nine segments; one guess saves the early regrowths.
    const size_t guess = xs.size() + std::min<size_t>(text.size(), 4096) * 10;
    xs.reserve(guess);
    ys.reserve(guess);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            x = start;
            y = Wrap(y + h + h / 4);
            continue;
        }
        if (c != ' ') {
            const Glyph* glyph = &font.glyphs[c];
            if (glyph->empty() || (c && std::strchr(lacking, c))) {
                if (unknown) unknown(c);
                glyph = &tilde;
            }
            Box box(x, y, w, h, q, k, hw, hh);
            for (const Segment& s : *glyph) {
                xs.push_back(box.col[s.from.column]);
                ys.push_back(box.row[s.from.row]);
                xs.push_back(box.col[s.to.column]);
                ys.push_back(box.row[s.to.row]);
            }
        }
        x = Wrap(x + w + q);
    }
}

bool Has_Glyph(unsigned char c) { return !TheFont().glyphs[c].empty(); }

std::string Unknown_Text(unsigned char c) {
    // Control bytes and bytes of multi-byte sequences would break the log line (or a terminal),
    // so those are written as an escape.
    std::string shown;
    if (c > ' ' && c < 0x7f) {
        shown = std::string(1, static_cast<char>(c));
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(c));
        shown = hex;
    }
    int code = static_cast<signed char>(c);
    return "unknown character " + shown + " (" + std::to_string(code) + ")";
}

} // namespace vecfont
