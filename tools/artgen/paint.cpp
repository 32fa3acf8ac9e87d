/*
 * Provides the drawing helpers the picture generators share: colour arithmetic, hash-based value
 * noise and its fractal sum, direct pixel passes over a Canvas, per-thread FreeType fonts with
 * text fitting and wrapping, and ornaments built from Cairo paths. Each pixel pass calls flush()
 * before reading rows and markDirty() after writing them, so Cairo drawing and direct writes stay
 * in order. Pixels are premultiplied ARGB words: blue in the low byte, then green, red, and alpha
 * in the top byte. Composite pieces such as caption, parchment, ornatePanel and buttonPlate paint
 * noise or a blurred shape onto a temporary Canvas of the target's size, then paint it back
 * through a clip or with an alpha. A family of captions gets its shared size from fitCaptionFamily
 * before caption draws each member.
 */
#include "paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace artgen {

// Scales 8-bit channels to 0..1, so 255 gives 1.0; out-of-range inputs are not clamped.
Col rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// Linear blend: t = 0 gives a and t = 1 gives b. t is not clamped, so parchment's n * 1.1 can
// carry the result slightly past b.
Col mix(Col a, Col b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Col scale(Col c, double k) {
    auto cl = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {cl(c.r * k), cl(c.g * k), cl(c.b * k)};
}

Col hsv(double h, double s, double v) {
    // Wraps any hue into 0..360 before splitting it into six 60° sectors. For example, -30 becomes
    // 330, then 5.5, which is sector 5 with f = 0.5.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    int i = static_cast<int>(h);
    // Within a sector, p is the floor value, q falls from v as f grows, and t rises toward v; each
    // case places them as r, g, b.
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

void setCol(cairo_t* cr, Col c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void stop(cairo_pattern_t* p, double offset, Col c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

double hash2(int x, int y, int seed) {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined. The low 24 bits divided by
    // 0xFFFFFF give a value in 0..1 inclusive.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

double valueNoise(double x, double y, int seed) {
    // floor rather than truncation, so negative coordinates land in the right cell: x = -0.25
    // gives xi = -1 and fx = 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // Smoothstep weights (3f² − 2f³) give the noise zero slope at cell edges, so neighbouring
    // cells join without creases.
    double u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    double a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
    double c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
    // Bilinear blend: the top-edge mix and the bottom-edge mix, blended by v.
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

double fbm(double x, double y, int octaves, int seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave is offset in seed so its lattice is not a scaled copy of the first.
        sum += amp * valueNoise(x, y, seed + o * 131);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

namespace {

// One box pass over every line of one direction into `out`. A band of lines is walked side by
// side, each of its channels with a running sum of its own: every sum adds and subtracts in the
// order of one line and channel at a time, so the result is the same to the bit, while the
// vertical pass reads each row once for the whole band instead of once a column.
void boxPass(const std::vector<double>& in, std::vector<double>& out, int w, int h, int r, bool horizontal) {
    // Lines are processed sixteen at a time; acc keeps one running sum per line and channel.
    constexpr int kBand = 16;
    const int len = horizontal ? w : h, lines = horizontal ? h : w;
    // From one place of a line to the next, and from one line to the next.
    const size_t along = horizontal ? 4 : static_cast<size_t>(w) * 4;
    const size_t across = horizontal ? static_cast<size_t>(w) * 4 : 4;
    for (int first = 0; first < lines; first += kBand) {
        // The last band may be short: 40 lines give bands of 16, 16 and 8.
        const int band = std::min(kBand, lines - first);
        const size_t base = static_cast<size_t>(first) * across;
        // Edges count as transparent, so glows fade out instead of smearing: a place off the line
        // adds 0.
        auto at = [&](int i) -> const double* {
            return (i < 0 || i >= len) ? nullptr : &in[base + static_cast<size_t>(i) * along];
        };
        double acc[kBand][4] = {};
        // Primes the window for place 0, the sum of places -r..r. Places off the line count as 0.
        for (int i = -r; i <= r; ++i) {
            const double* p = at(i);
            for (int b = 0; b < band; ++b)
                for (int ch = 0; ch < 4; ++ch) acc[b][ch] += p ? p[b * across + ch] : 0.0;
        }
        // Writes the mean of the window i−r..i+r, then slides it by adding place i+r+1 and
        // dropping place i−r. With r = 1 at i = 0, the output is (0 + v0 + v1) / 3, and the sum
        // then becomes v0 + v1 + v2. The divisor stays 2r+1 at the ends, which gives the fade.
        for (int i = 0; i < len; ++i) {
            double* o = &out[base + static_cast<size_t>(i) * along];
            const double* add = at(i + r + 1);
            const double* sub = at(i - r);
            for (int b = 0; b < band; ++b)
                for (int ch = 0; ch < 4; ++ch) {
                    // b * across steps to line b of the band; ch selects the channel within the
                    // pixel.
                    const size_t k = b * across + ch;
                    o[k] = acc[b][ch] / (2 * r + 1);
                    acc[b][ch] += (add ? add[k] : 0.0) - (sub ? sub[k] : 0.0);
                }
        }
    }
}

}  // namespace

void blur(Canvas& c, int radius) {
    // A zero or negative radius leaves the canvas untouched.
    if (radius <= 0) return;
    // Flushing first makes pending Cairo drawing reach the pixels that are read next.
    c.flush();
    int w = c.width(), h = c.height();
    // Every value of both buffers is written before it is read. They are kept from one blur to
    // the next of the thread: a new buffer of a large picture's size would be zeroed and have its
    // pages faulted in again, which cost as much as the blur itself.
    thread_local std::vector<double> buf, next;
    buf.resize(static_cast<size_t>(w) * h * 4);
    next.resize(buf.size());
    for (int y = 0; y < h; ++y) {
        const uint32_t* p = c.row(y);
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) buf[(static_cast<size_t>(y) * w + x) * 4 + k] = (p[x] >> (k * 8)) & 255;
    }
    // Three box passes of half the radius: radius 7 gives r = 3, a window of 7. The floor of 1
    // still blurs a radius of 1.
    int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(buf, next, w, h, r, true);
        // The swaps leave each pass's result in buf for the next pass and for the repacking below.
        buf.swap(next);
        boxPass(buf, next, w, h, r, false);
        buf.swap(next);
    }
    for (int y = 0; y < h; ++y) {
        uint32_t* p = c.row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            const double* s = &buf[(static_cast<size_t>(y) * w + x) * 4];
            int a = std::clamp(static_cast<int>(std::lround(s[3])), 0, 255);
            for (int k = 0; k < 3; ++k)
                v |= uint32_t(std::clamp(static_cast<int>(std::lround(s[k])), 0, a)) << (k * 8);
            p[x] = v | (uint32_t(a) << 24);
        }
    }
    // Tells Cairo that its surface changed behind its back.
    c.markDirty();
}

void fillPixels(Canvas& c, const std::function<void(int, int, double&, double&, double&, double&)>& fn) {
    c.flush();
    for (int y = 0; y < c.height(); ++y) {
        uint32_t* p = c.row(y);
        for (int x = 0; x < c.width(); ++x) {
            // Defaults give opaque black where the callback sets nothing.
            double r = 0, g = 0, b = 0, a = 1;
            fn(x, y, r, g, b, a);
            a = std::clamp(a, 0.0, 1.0);
            // Colours are clamped, then premultiplied by alpha: r = 1 at a = 0.5 stores
            // lround(127.5) = 128.
            auto q = [&](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
            p[x] = (uint32_t(std::lround(a * 255)) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
        }
    }
    c.markDirty();
}

void maskAlpha(Canvas& c, const std::function<double(int, int)>& mask) {
    c.flush();
    for (int y = 0; y < c.height(); ++y) {
        uint32_t* p = c.row(y);
        for (int x = 0; x < c.width(); ++x) {
            double m = std::clamp(mask(x, y), 0.0, 1.0);
            uint32_t v = p[x], out = 0;
            // All four bytes are scaled, colour included, so the pixel stays premultiplied; m =
            // 0.5 turns 200 into 100.
            for (int k = 0; k < 4; ++k) out |= uint32_t(std::lround(((v >> (k * 8)) & 255) * m)) << (k * 8);
            p[x] = out;
        }
    }
    c.markDirty();
}

void dimColour(Canvas& c, double k) {
    c.flush();
    for (int y = 0; y < c.height(); ++y) {
        uint32_t* p = c.row(y);
        for (int x = 0; x < c.width(); ++x) {
            // The alpha byte is kept as is. Only the three colour bytes are scaled, so k = 0.5
            // turns 255 into 128.
            uint32_t v = p[x], out = v & 0xff000000u;
            for (int s = 0; s < 24; s += 8) out |= uint32_t(std::lround(((v >> s) & 255) * k)) << s;
            p[x] = out;
        }
    }
    c.markDirty();
}

namespace {

const char* faceFile(Face f) {
    switch (f) {
        case Face::Caption: return "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Bold.otf";
        case Face::CaptionRegular: return "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf";
        case Face::Serif: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
        case Face::SerifBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        case Face::Sans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        case Face::SansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        case Face::Runic: return "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Bold.otf";
    }
    return "";
}

// A lazily started FreeType library and the Cairo faces already made from it, keyed by Face.
struct ThreadFonts {
    FT_Library lib = nullptr;
    std::map<Face, cairo_font_face_t*> faces;
};

}  // namespace

cairo_font_face_t* face(Face f) {
    // Faces are kept for the life of the process: Cairo may cache fonts made from them.
    thread_local ThreadFonts fonts;
    // The library is started on the first call in each thread; a failure throws.
    if (!fonts.lib && FT_Init_FreeType(&fonts.lib) != 0) throw std::runtime_error("FreeType does not start");
    auto it = fonts.faces.find(f);
    // Repeat calls return the cached face without reopening the file.
    if (it != fonts.faces.end()) return it->second;
    FT_Face ft = nullptr;
    // A file that cannot be opened throws with its path and the packages that provide it.
    if (FT_New_Face(fonts.lib, faceFile(f), 0, &ft) != 0)
        throw std::runtime_error(std::string("cannot open the font ") + faceFile(f) +
                                 " (install fonts-junicode and fonts-dejavu-core)");
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, 0);
    fonts.faces[f] = cf;
    return cf;
}

void useFont(cairo_t* cr, Face f, double size) {
    cairo_set_font_face(cr, face(f));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    // Grey antialiasing without hinting, and metrics left unhinted, so extents are not rounded to
    // the pixel grid and scale in proportion to size. fitSize and fitCaptionFamily rely on this
    // when they measure at size 100.
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

TextBox measure(cairo_t* cr, const std::string& utf8) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    // y is the ink top relative to the baseline, so it is negative for letters above it.
    return {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

double fitSize(cairo_t* cr, Face f, const std::string& utf8, double w, double h, double maxSize) {
    // Measures once at size 100 and scales linearly. Ink 250 wide with w = 125 gives 50. The
    // context is left at size 100.
    useFont(cr, f, 100);
    TextBox b = measure(cr, utf8);
    double s = maxSize;
    // Empty ink (zero width or height) leaves that limit out, so blank text gets maxSize.
    if (b.w > 0) s = std::min(s, 100 * w / b.w);
    if (b.h > 0) s = std::min(s, 100 * h / b.h);
    return s;
}

namespace {
// Space kept on each side of a caption; the defaults give 1 + 2 + 3 × 0.4 = 4.2.
double captionPad(const CaptionStyle& st) { return st.margin + st.outlineWidth + st.glowRadius * 0.4; }
}  // namespace

void fitCaptionFamily(CaptionStyle& st, const std::vector<CaptionBox>& family) {
    // A 1×1 scratch surface gives a context for measuring only.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    useFont(cr, st.face, 100);
    // The ink band of the whole family: its highest top and lowest bottom at size 100.
    double top = 0, bottom = 0;
    for (const CaptionBox& b : family) {
        TextBox t = measure(cr, b.text);
        // top and bottom start at 0, so the band always includes the baseline.
        top = std::min(top, t.y);
        bottom = std::max(bottom, t.y + t.h);
    }
    // Across, the usual margin; up and down only the outline and the shadow's offset, since the
    // band already holds the tallest and the deepest letters of the family (the glow may fade
    // out at the picture's edge there).
    const double pad = captionPad(st), padY = st.outlineWidth + 1;
    double size = st.maxSize;
    for (const CaptionBox& b : family) {
        TextBox t = measure(cr, b.text);
        if (t.w > 0) size = std::min(size, 100 * (b.w - 2 * pad) / t.w);
        // Example: a band from -72 to 20 (92 tall) in a box 50 high with outline 2 (padY 3) gives
        // a size of (50 − 6) / 92 × 100 ≈ 47.8.
        if (bottom > top) size = std::min(size, 100 * (b.h - 2 * padY) / (bottom - top));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    st.size = size;
    // The band centred in the box: the baseline below the box's top, for a box of the first
    // member's height (members of other heights are centred the same way by caption()).
    st.baseline = -top * size / 100;
    st.bandHeight = (bottom - top) * size / 100;
}

void caption(Canvas& c, double x, double y, double w, double h, const std::string& utf8, const CaptionStyle& st) {
    cairo_t* cr = c.cr();
    double pad = captionPad(st);
    // A family size set by fitCaptionFamily wins; otherwise the text is fitted inside the padded
    // box.
    double size = st.size > 0 ? st.size : fitSize(cr, st.face, utf8, w - 2 * pad, h - 2 * pad, st.maxSize);
    useFont(cr, st.face, size);
    TextBox b = measure(cr, utf8);
    // Places the pen so that this text's ink box is centred in the box.
    double px = x + (w - b.w) / 2 - b.x, py = y + (h - b.h) / 2 - b.y;
    // In a family, the vertical place comes from the shared band rather than this text's ink, so
    // every member keeps the same baseline offset. The horizontal place still centres its own ink.
    if (st.size > 0) py = y + (h - st.bandHeight) / 2 + st.baseline;
    // The path sets the font on whichever context it is given, because glow draws on a separate
    // layer context.
    auto path = [&](cairo_t* g) {
        useFont(g, st.face, size);
        cairo_move_to(g, px, py);
        cairo_text_path(g, utf8.c_str());
    };
    if (st.glowAlpha > 0)
        glow(c, [&](cairo_t* g) {
            path(g);
            cairo_set_line_width(g, st.outlineWidth * 2 + 1);
            cairo_stroke_preserve(g);
            cairo_fill(g);
        }, st.glow, st.glowAlpha, st.glowRadius);
    cairo_save(cr);
    if (st.shadowAlpha > 0) {
        cairo_save(cr);
        // The shadow offset grows with size, at least 1 pixel; size 48 gives 2.
        cairo_translate(cr, std::max(1.0, size / 24), std::max(1.0, size / 24));
        path(cr);
        setCol(cr, {0.02, 0.01, 0.04}, st.shadowAlpha);
        cairo_set_line_width(cr, st.outlineWidth * 2);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        // The inner restore drops the shadow's translation before the lettering is drawn.
        cairo_restore(cr);
    }
    path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setCol(cr, st.outline);
    cairo_set_line_width(cr, st.outlineWidth * 2);
    // The stroke is twice outlineWidth, and the fill drawn over it covers its inner half, leaving
    // outlineWidth visible outside the letters.
    cairo_stroke_preserve(cr);
    // The gradient spans this text's own ink box from top to bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, py + b.y, 0, py + b.y + b.h);
    stop(g, 0, st.top);
    stop(g, 0.55, mix(st.top, st.bottom, 0.6));
    stop(g, 1, st.bottom);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

double paragraph(cairo_t* cr, Face f, double size, Col col, double alpha, double x, double y, double w,
                 const std::string& utf8, bool centred, double lineGap) {
    useFont(cr, f, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    std::vector<std::string> words;
    size_t start = 0;
    while (start < utf8.size()) {
        // Splits on single spaces; runs of spaces yield no empty words.
        size_t sp = utf8.find(' ', start);
        if (sp == std::string::npos) sp = utf8.size();
        if (sp > start) words.push_back(utf8.substr(start, sp - start));
        start = sp + 1;
    }
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : words) {
        std::string tryLine = line.empty() ? word : line + " " + word;
        // Greedy wrap: a word moves to a new line when appending it would exceed w. A single word
        // wider than w still takes a line of its own.
        if (!line.empty() && measure(cr, tryLine).advance > w) {
            lines.push_back(line);
            line = word;
        } else {
            line = tryLine;
        }
    }
    if (!line.empty()) lines.push_back(line);
    setCol(cr, col, alpha);
    // The pen starts on the first baseline, one ascent below the top y.
    double pen = y + fe.ascent;
    for (const std::string& l : lines) {
        double lx = centred ? x + (w - measure(cr, l).advance) / 2 : x;
        cairo_move_to(cr, lx, pen);
        cairo_show_text(cr, l.c_str());
        // Lines step by size × lineGap rather than by the font's own line height.
        pen += size * lineGap;
    }
    // Returns y plus one step per line; empty text returns y.
    return pen - fe.ascent;
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side, so a large r gives a pill shape.
    r = std::min({r, w / 2, h / 2});
    // A new sub-path keeps the shape from joining onto any current point.
    cairo_new_sub_path(cr);
    // The arcs run clockwise from the top edge's right end, one per corner, and close_path
    // supplies the left edge.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void regularPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < sides; ++i) {
        // The −90° offset puts the first vertex straight up when rot is 0, since y grows downward;
        // six sides step 60° each.
        double a = (rot - 90 + 360.0 * i / sides) * M_PI / 180;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double ro, double ri, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Vertices alternate between the outer and inner radius, 180/points degrees apart; four
        // points step 45°.
        double a = (rot - 90 + 180.0 * i / points) * M_PI / 180;
        double r = (i % 2) ? ri : ro;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

cairo_pattern_t* metalGradient(double x0, double y0, double x1, double y1, bool gold) {
    // The gradient runs along the given line; its alternating light and dark stops give a banded
    // metal sheen.
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    if (gold) {
        stop(g, 0.0, rgb(255, 244, 190));
        stop(g, 0.25, rgb(232, 180, 80));
        stop(g, 0.5, rgb(150, 92, 30));
        stop(g, 0.72, rgb(226, 170, 70));
        stop(g, 1.0, rgb(110, 64, 20));
    } else {
        stop(g, 0.0, rgb(230, 170, 110));
        stop(g, 0.3, rgb(160, 96, 48));
        stop(g, 0.55, rgb(84, 46, 20));
        stop(g, 0.8, rgb(150, 90, 45));
        stop(g, 1.0, rgb(60, 32, 14));
    }
    return g;
}

void metalFrame(cairo_t* cr, double x, double y, double w, double h, double r, double t, bool gold) {
    cairo_save(cr);
    // Even-odd filling of the two nested rectangles paints only the ring between them.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundRect(cr, x, y, w, h, r);
    // The inner radius follows the outer one less the thickness, never below 0.
    roundRect(cr, x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0, r - t));
    cairo_pattern_t* g = metalGradient(x, y, x + w * 0.3, y + h, gold);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Light on the outer upper edge, shade on the inner edge.
    cairo_set_line_width(cr, 1);
    // Half-pixel offsets put the 1-pixel lines on pixel centres when the coordinates are whole
    // numbers.
    roundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    setCol(cr, {1, 0.95, 0.75}, 0.55);
    cairo_stroke(cr);
    roundRect(cr, x + t - 0.5, y + t - 0.5, w - 2 * t + 1, h - 2 * t + 1, std::max(0.0, r - t));
    setCol(cr, {0.12, 0.06, 0.02}, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void parchment(Canvas& c, double x, double y, double w, double h, double r, int seed) {
    // The sheet matches the canvas size, so its pixels line up when painted at (0, 0).
    Canvas sheet(c.width(), c.height());
    fillPixels(sheet, [&](int px, int py, double& R, double& G, double& B, double& A) {
        double n = fbm(px / 40.0, py / 40.0, 5, seed);
        double fine = fbm(px / 5.0, py / 5.0, 2, seed + 7);
        // Distance to the rounded rectangle's edge, for the darkened rim.
        double dx = std::max({x + r - px, px - (x + w - r), 0.0});
        double dy = std::max({y + r - py, py - (y + h - r), 0.0});
        double inside = r - std::sqrt(dx * dx + dy * dy);
        double edge = std::min({px - x, x + w - px, py - y, y + h - py});
        // In a corner square, the distance to the arc replaces the distance to the straight sides.
        if (dx > 0 && dy > 0) edge = std::min(edge, inside);
        // The rim is 1 at the edge and 0 from 22 pixels inward. Edge 11 gives 0.5, squared to
        // 0.25, then scaled by noise between 0.6 and 1.4.
        double rim = std::clamp(1.0 - edge / 22.0, 0.0, 1.0);
        rim = rim * rim * (0.6 + 0.8 * fbm(px / 14.0, py / 14.0, 3, seed + 3));
        Col base = mix(pal::parchment, rgb(214, 184, 130), n * 1.1);
        base = mix(base, rgb(120, 70, 30), std::clamp(rim, 0.0, 1.0) * 0.75);
        // Fine grain varies brightness between 0.92 and 1.04.
        double k = 0.92 + 0.12 * fine;
        R = base.r * k;
        G = base.g * k;
        B = base.b * k;
        A = 1;
    });
    cairo_t* cr = c.cr();
    cairo_save(cr);
    roundRect(cr, x, y, w, h, r);
    // The clip limits the sheet to the rounded rectangle.
    cairo_clip(cr);
    cairo_set_source_surface(cr, sheet.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void glow(Canvas& c, const std::function<void(cairo_t*)>& shape, Col col, double alpha, int radius, bool additive) {
    Canvas layer(c.width(), c.height());
    cairo_t* g = layer.cr();
    cairo_matrix_t m;
    cairo_get_matrix(c.cr(), &m);
    // The layer takes the canvas's current matrix, so shape draws in the same user coordinates.
    cairo_set_matrix(g, &m);
    // The colour is set before shape runs, so its fills and strokes use it.
    setCol(g, col);
    shape(g);
    // The identity matrix here and on cr below makes the blurred layer map pixel for pixel onto
    // the canvas.
    cairo_identity_matrix(g);
    blur(layer, radius);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // ADD brightens what lies under the glow; otherwise the default OVER blends on top.
    if (additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void softLight(cairo_t* cr, double cx, double cy, double radius, Col col, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    // The light falls off from full alpha to 0.55, then 0.15, then nothing at the radius.
    stop(g, 0, col, alpha);
    stop(g, 0.35, col, alpha * 0.55);
    stop(g, 0.7, col, alpha * 0.15);
    stop(g, 1, col, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void twinkle(cairo_t* cr, double cx, double cy, double s, Col col, double alpha) {
    // A soft halo of 0.6 size sits under a sharp four-pointed star whose inner radius is 0.12
    // size.
    softLight(cr, cx, cy, s * 0.6, col, alpha * 0.8);
    setCol(cr, col, alpha);
    star(cr, cx, cy, s, s * 0.12, 4, 0);
    cairo_fill(cr);
}

void ornatePanel(Canvas& c, double x, double y, double w, double h, double r) {
    cairo_t* cr = c.cr();
    // Drop shadow: the panel shape in black, 3 pixels lower, blurred by 6, at 0.7 alpha.
    glow(c, [&](cairo_t* g) { roundRect(g, x, y + 3, w, h, r); cairo_fill(g); }, {0, 0, 0}, 0.7, 6);
    Canvas back(c.width(), c.height());
    fillPixels(back, [&](int px, int py, double& R, double& G, double& B, double& A) {
        // t runs from 0 at the panel's top to 1 at its bottom; clamping gives pixels outside the
        // panel the end colours.
        double t = (py - y) / h;
        // The fixed seed gives every panel the same texture.
        double n = fbm(px / 50.0, py / 50.0, 4, 501);
        Col col = mix(rgb(52, 30, 92), rgb(18, 10, 42), std::clamp(t, 0.0, 1.0));
        col = scale(col, 0.85 + 0.3 * n);
        R = col.r;
        G = col.g;
        B = col.b;
        A = 0.96;
    });
    cairo_save(cr);
    roundRect(cr, x, y, w, h, r);
    cairo_clip(cr);
    cairo_set_source_surface(cr, back.surface(), 0, 0);
    cairo_paint(cr);
    // Candle light from above.
    softLight(cr, x + w / 2, y, w * 0.6, pal::candle, 0.12);
    cairo_restore(cr);
    metalFrame(cr, x, y, w, h, r, 6, true);
    // A thin inner line.
    roundRect(cr, x + 11, y + 11, w - 22, h - 22, std::max(2.0, r - 10));
    cairo_set_line_width(cr, 1);
    setCol(cr, pal::gold, 0.45);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the right side and i / 2 the bottom; i = 3 puts the gem at x + w − 3 − 0.3r,
        // y + h − 3 − 0.3r.
        double cx = (i % 2) ? x + w - 3 : x + 3, cy = (i / 2) ? y + h - 3 : y + 3;
        cx += (i % 2) ? -r * 0.3 : r * 0.3;
        cy += (i / 2) ? -r * 0.3 : r * 0.3;
        cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
        cairo_pattern_t* m = metalGradient(cx - 7, cy - 7, cx + 7, cy + 7, true);
        cairo_set_source(cr, m);
        cairo_fill(cr);
        cairo_pattern_destroy(m);
        cairo_arc(cr, cx, cy, 4, 0, 2 * M_PI);
        // The inner stone's gradient centre is shifted up and left, so its highlight sits
        // off-centre.
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - 1, cy - 1, 0, cx, cy, 4);
        stop(g, 0, rgb(240, 200, 255));
        stop(g, 1, rgb(110, 40, 170));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

void buttonPlate(Canvas& c, double x, double y, double w, double h, bool lit) {
    cairo_t* cr = c.cr();
    // h / 2.2 is close to half the height, so the ends are nearly round (roundRect caps at h / 2).
    double r = h / 2.2;
    cairo_save(cr);
    roundRect(cr, x, y, w, h, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    Col top = lit ? rgb(120, 70, 170) : rgb(70, 40, 110);
    Col bot = lit ? rgb(60, 25, 100) : rgb(30, 16, 56);
    stop(g, 0, top);
    stop(g, 1, bot);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Glassy highlight on the upper half.
    roundRect(cr, x + 3, y + 2, w - 6, h * 0.42, r * 0.8);
    setCol(cr, {1, 1, 1}, lit ? 0.22 : 0.12);
    cairo_fill(cr);
    cairo_restore(cr);
    // The rim is a tenth of the height thick, at least 1.5 pixels.
    metalFrame(cr, x, y, w, h, r, std::max(1.5, h / 10), true);
    // A lit plate gets an additive candle glow inside its rim.
    if (lit) glow(c, [&](cairo_t* gc) { roundRect(gc, x + 2, y + 2, w - 4, h - 4, r); cairo_fill(gc); },
                  pal::candle, 0.25, 4, true);
}

}  // namespace artgen
