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
    kA,   // x
    kB,   // x + q
    kC,   // x + w/2
    kD,   // x + w - q
    kE,   // x + w
    kAB,  // midpoints of two columns
    kBC,
    kCD,
    kCmK, // columns moved by k
    kCpK,
    kBmK,
    kDpK,
    kApK,
    kEmK,
    kColumns
};

// Rows. The insets of rows 1 and 3 are a quarter of the WIDTH, so tall boxes keep small bevels.
enum Row : uint8_t {
    k0,   // y
    k1,   // y + q
    k2,   // y + h/2
    k3,   // y + h - q
    k4,   // y + h
    k12,  // midpoints of two rows
    k23,
    kT,   // y + (h - w)/2: the top of a square standing on the centre
    kTW,  // that row plus w
    k0pK, // rows moved by k
    k4mK,
    k3mK,
    k3pK,
    kRows
};

struct Name {
    const char* text;
    uint8_t id;
};

const Name kColumnNames[] = {{"a", kA},     {"b", kB},     {"c", kC},     {"d", kD},     {"e", kE},
                             {"ab", kAB},   {"bc", kBC},   {"cd", kCD},   {"c-k", kCmK}, {"c+k", kCpK},
                             {"b-k", kBmK}, {"d+k", kDpK}, {"a+k", kApK}, {"e-k", kEmK}};
const Name kRowNames[] = {{"0", k0},    {"1", k1},    {"2", k2},     {"3", k3},     {"4", k4},
                          {"12", k12},  {"23", k23},  {"t", kT},     {"t+w", kTW},  {"0+k", k0pK},
                          {"4-k", k4mK}, {"3-k", k3mK}, {"3+k", k3pK}};

// One row per character, segments in the order and direction they are emitted. A point is a
// column letter with a row digit ("a4"), or "(column,row)" for the further points.
struct GlyphRow {
    char ch;
    const char* segments;
};

const GlyphRow kGlyphRows[] = {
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
    return Lookup(kColumnNames, sizeof kColumnNames / sizeof kColumnNames[0], column, p.column) &&
           Lookup(kRowNames, sizeof kRowNames / sizeof kRowNames[0], row, p.row);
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
        for (const GlyphRow& row : kGlyphRows) {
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
    short col[kColumns];
    short row[kRows];

    Box(short x, short y, int w, int h, int q, int k, int hw, int hh) {
        col[kA] = x;
        col[kB] = Wrap(x + q);
        col[kC] = Wrap(x + hw);
        col[kD] = Wrap(x + w - q);
        col[kE] = Wrap(x + w);
        col[kAB] = Wrap((col[kA] + col[kB]) / 2);
        col[kBC] = Wrap((col[kB] + col[kC]) / 2);
        col[kCD] = Wrap((col[kC] + col[kD]) / 2);
        col[kCmK] = Wrap(col[kC] - k);
        col[kCpK] = Wrap(col[kC] + k);
        col[kBmK] = Wrap(col[kB] - k);
        col[kDpK] = Wrap(col[kD] + k);
        col[kApK] = Wrap(col[kA] + k);
        col[kEmK] = Wrap(col[kE] - k);
        row[k0] = y;
        row[k1] = Wrap(y + q);
        row[k2] = Wrap(y + hh);
        row[k3] = Wrap(y + h - q);
        row[k4] = Wrap(y + h);
        row[k12] = Wrap((row[k1] + row[k2]) / 2);
        row[k23] = Wrap((row[k2] + row[k3]) / 2);
        row[kT] = Wrap(y + (h - w) / 2);
        row[kTW] = Wrap(row[kT] + w);
        row[k0pK] = Wrap(row[k0] + k);
        row[k4mK] = Wrap(row[k4] - k);
        row[k3mK] = Wrap(row[k3] - k);
        row[k3pK] = Wrap(row[k3] + k);
    }
};


} // namespace

void Layout(const std::string& text, short x, short y, short w, short h, std::vector<short>& xs,
            std::vector<short>& ys, void (*unknown)(unsigned char), const char* lacking) {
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

bool Has_Glyph(unsigned char c) {
    return !TheFont().glyphs[c].empty();
}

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
