// The world map's stage pictures (gfx/mapa/stage-N.png), drawn from the map file itself so that
// the pictures and the markers cannot drift apart: each stage picture carries its stretch of road
// through the markers of its levels (coming in from the last marker of the stage before) and the
// stage's landmark, on a transparent ground. The picture is clear over every marker and faded over
// its glow square, since the game draws the stage pictures after the markers and the glow. Position: the stage's X, Y
// in the map file; size: its row in the image manifest.
#include "artgen.h"
#include "gems.h"
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "datafiles/tsc_file.h"
#include "platform/common/errors.h"

namespace artgen {

namespace {

struct MapMarker {
    int number = 0, stage = 0, kind = 0;
    double x = 0, y = 0;
    double glowSide() const { return kind == 5 ? 72 : 64; }
    double pictureSide() const { return kind == 5 ? 48 : 40; }
};

// Over a marker the stage picture is clear, a little beyond the marker's own picture; over the
// rest of its glow square (the pulsing glow of the level to play next is drawn there, under the
// stage pictures) the road runs on a little faded, so that it reaches the marker and the glow
// still shows through it.
constexpr double kMarkerClearance = 2;
constexpr double kOverGlowAlpha = 0.8;

struct MapStage {
    int number = 0;
    std::string image;
    int x = 0, y = 0;
};

struct MapFile {
    std::vector<MapMarker> markers;  // in order of play
    std::vector<MapStage> stages;
};

MapFile readMapFile(const std::string& path) {
    TSCFilePtr file = CreateTSCFile();
    try {
        file->Load(path);
    } catch (const TextError& e) {
        throw std::runtime_error(path + ": " + ToUtf8(e.message()));
    }
    MapFile map;
    auto number = [&](const String& group, const char* key) {
        return GetTSCWholeNumberKey(file, group, S(key), 0);
    };
    TListPtr<TSCGroupPtr> levels = GetTSCGroupList(file, S("Levels"));
    for (const TSCGroupPtr& g : *levels) {
        const String p = S("Levels::") + g->name;
        map.markers.push_back({number(p, "Number"), number(p, "Stage"), number(p, "Kind"),
                               static_cast<double>(number(p, "X")), static_cast<double>(number(p, "Y"))});
    }
    TListPtr<TSCGroupPtr> stages = GetTSCGroupList(file, S("Stages"));
    for (const TSCGroupPtr& g : *stages) {
        const String p = S("Stages::") + g->name;
        map.stages.push_back({number(p, "Number"), ToPath(GetTSCStringKey(file, p, S("Image"), 0)),
                              number(p, "X"), number(p, "Y")});
    }
    std::stable_sort(map.markers.begin(), map.markers.end(),
                     [](const MapMarker& a, const MapMarker& b) { return a.number < b.number; });
    return map;
}

// A point on the Catmull-Rom curve through the points, segment i at t in 0..1.
void curvePoint(const std::vector<std::pair<double, double>>& p, size_t i, double t, double& x, double& y) {
    const auto& p0 = p[i == 0 ? 0 : i - 1];
    const auto& p1 = p[i];
    const auto& p2 = p[i + 1];
    const auto& p3 = p[std::min(i + 2, p.size() - 1)];
    const double t2 = t * t, t3 = t2 * t;
    auto f = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    x = f(p0.first, p1.first, p2.first, p3.first);
    y = f(p0.second, p1.second, p2.second, p3.second);
}

// The road through the points as a dense polyline.
std::vector<std::pair<double, double>> roadLine(const std::vector<std::pair<double, double>>& points) {
    std::vector<std::pair<double, double>> line;
    if (points.size() < 2) return points;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        for (int s = 0; s < 24; ++s) {
            double x, y;
            curvePoint(points, i, s / 24.0, x, y);
            line.push_back({x, y});
        }
    line.push_back(points.back());
    return line;
}

void tracePath(cairo_t* cr, const std::vector<std::pair<double, double>>& line) {
    cairo_new_path(cr);
    for (size_t i = 0; i < line.size(); ++i) {
        if (i == 0) cairo_move_to(cr, line[i].first, line[i].second);
        else cairo_line_to(cr, line[i].first, line[i].second);
    }
}

// A travellers' road in ink on the map: a pale band with dark edges and a red trail, broad
// enough to follow from marker to marker in the short stretches between them.
void drawRoad(Canvas& c, const std::vector<std::pair<double, double>>& line) {
    cairo_t* cr = c.cr();
    glow(c, [&](cairo_t* g) {
        tracePath(g, line);
        cairo_set_line_width(g, 16);
        cairo_stroke(g);
    }, pal::parchment, 0.6, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    tracePath(cr, line);
    cairo_set_line_width(cr, 13);
    setCol(cr, rgb(78, 48, 24));
    cairo_stroke(cr);
    tracePath(cr, line);
    cairo_set_line_width(cr, 9);
    setCol(cr, rgb(238, 218, 166));
    cairo_stroke(cr);
    tracePath(cr, line);
    const double dash[] = {9, 5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 3.4);
    setCol(cr, rgb(168, 34, 26));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// A small keep with two towers and a banner, `s` pixels wide, standing on (x, baseY).
void castle(Canvas& c, double x, double baseY, double s, int seed) {
    cairo_t* cr = c.cr();
    const Col stone = rgb(176, 160, 140), dark = pal::ink;
    auto outline = [&](Col fill) {
        setCol(cr, fill);
        cairo_fill_preserve(cr);
        setCol(cr, dark);
        cairo_set_line_width(cr, std::max(1.0, s * 0.03));
        cairo_stroke(cr);
    };
    const double wall = s * 0.62, wallH = s * 0.34, towerW = s * 0.2, towerH = s * 0.62;
    // The wall with battlements.
    cairo_rectangle(cr, x - wall / 2, baseY - wallH, wall, wallH);
    outline(stone);
    for (int i = 0; i < 4; ++i) {
        cairo_rectangle(cr, x - wall / 2 + (i + 0.25) * wall / 4, baseY - wallH - s * 0.06, wall / 8, s * 0.06);
        outline(stone);
    }
    // The gate.
    cairo_arc(cr, x, baseY - wallH * 0.45, wall * 0.12, M_PI, 2 * M_PI);
    cairo_line_to(cr, x + wall * 0.12, baseY);
    cairo_line_to(cr, x - wall * 0.12, baseY);
    cairo_close_path(cr);
    outline(rgb(60, 40, 30));
    // Two towers with pointed roofs.
    for (int side : {-1, 1}) {
        const double tx = x + side * (wall / 2);
        cairo_rectangle(cr, tx - towerW / 2, baseY - towerH, towerW, towerH);
        outline(scale(stone, 0.92));
        cairo_move_to(cr, tx - towerW * 0.65, baseY - towerH);
        cairo_line_to(cr, tx, baseY - towerH - s * 0.26);
        cairo_line_to(cr, tx + towerW * 0.65, baseY - towerH);
        cairo_close_path(cr);
        outline(rgb(60, 70, 140));
        cairo_rectangle(cr, tx - towerW * 0.12, baseY - towerH * 0.7, towerW * 0.24, towerH * 0.16);
        setCol(cr, pal::candle);
        cairo_fill(cr);
    }
    // A banner on the left tower.
    const double fx = x - wall / 2, fy = baseY - towerH - s * 0.26;
    cairo_move_to(cr, fx, fy);
    cairo_line_to(cr, fx, fy - s * 0.16);
    setCol(cr, dark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, fx, fy - s * 0.16);
    cairo_line_to(cr, fx + s * 0.16, fy - s * 0.12 + s * 0.02 * hash2(seed, 1, 7));
    cairo_line_to(cr, fx, fy - s * 0.08);
    cairo_close_path(cr);
    setCol(cr, rgb(180, 30, 30));
    cairo_fill(cr);
}

// Fills the current path in the colour and outlines it in ink, as the map's castles are drawn.
void inked(cairo_t* cr, Col fill, double s) {
    setCol(cr, fill);
    cairo_fill_preserve(cr);
    setCol(cr, pal::ink);
    cairo_set_line_width(cr, std::max(1.0, s * 0.03));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A patch of grass the landmark stands on, `s` pixels wide.
void groundPatch(cairo_t* cr, double x, double baseY, double s) {
    cairo_save(cr);
    cairo_translate(cr, x, baseY);
    cairo_scale(cr, s * 0.62, s * 0.1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setCol(cr, rgb(112, 124, 70), 0.75);
    cairo_fill_preserve(cr);
    setCol(cr, rgb(60, 70, 34), 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// One standing stone: a slab with a rounded, slightly leaning top, lit on its left face.
void menhir(cairo_t* cr, double x, double baseY, double w, double h, double lean, double s) {
    auto slab = [&] {
        cairo_move_to(cr, x - w / 2, baseY);
        cairo_line_to(cr, x - w * 0.46 + lean, baseY - h * 0.86);
        cairo_curve_to(cr, x - w * 0.3 + lean, baseY - h, x + w * 0.3 + lean, baseY - h, x + w * 0.46 + lean,
                       baseY - h * 0.82);
        cairo_line_to(cr, x + w / 2, baseY);
        cairo_close_path(cr);
    };
    slab();
    inked(cr, rgb(138, 132, 124), s);
    // The shaded right face.
    cairo_move_to(cr, x + w * 0.12, baseY);
    cairo_line_to(cr, x + w * 0.16 + lean, baseY - h * 0.9);
    cairo_curve_to(cr, x + w * 0.3 + lean, baseY - h * 0.93, x + w * 0.4 + lean, baseY - h * 0.86, x + w * 0.46 + lean,
                   baseY - h * 0.82);
    cairo_line_to(cr, x + w / 2, baseY);
    cairo_close_path(cr);
    setCol(cr, rgb(92, 84, 78), 0.55);
    cairo_fill(cr);
    slab();
    setCol(cr, pal::ink);
    cairo_set_line_width(cr, std::max(1.0, s * 0.03));
    cairo_stroke(cr);
}

// A ring of standing stones about `s` pixels wide on (x, baseY): a trilithon in the middle of
// the far side, lower stones around it, two nearer stones in front.
void standingStoneRing(Canvas& c, double x, double baseY, double s, int seed) {
    cairo_t* cr = c.cr();
    groundPatch(cr, x, baseY, s);
    const double far = baseY - s * 0.08;
    for (int i : {-2, 2}) {
        const double h = s * (0.34 + 0.06 * hash2(i + 5, 1, seed));
        menhir(cr, x + i * s * 0.2, far, s * 0.12, h, s * 0.02 * (i < 0 ? -1 : 1), s);
    }
    // The trilithon: two uprights and the lintel across them.
    for (int i : {-1, 1}) menhir(cr, x + i * s * 0.1, far, s * 0.11, s * 0.5, 0, s);
    cairo_rectangle(cr, x - s * 0.19, far - s * 0.58, s * 0.38, s * 0.1);
    inked(cr, rgb(126, 120, 112), s);
    cairo_rectangle(cr, x - s * 0.19, far - s * 0.5, s * 0.38, s * 0.02);
    setCol(cr, rgb(92, 84, 78), 0.6);
    cairo_fill(cr);
    // The nearer stones, a little larger.
    for (int i : {-1, 1}) {
        const double h = s * (0.3 + 0.08 * hash2(i + 9, 3, seed));
        menhir(cr, x + i * s * 0.34, baseY + s * 0.03, s * 0.14, h, s * 0.03 * i, s);
    }
}

// A ruined keep about `s` pixels wide on (x, baseY): a broken wall with an empty arched window,
// a lower stretch of wall beside it, a fallen column and scattered blocks.
void ruinedKeep(Canvas& c, double x, double baseY, double s, int seed) {
    cairo_t* cr = c.cr();
    groundPatch(cr, x, baseY, s);
    const Col stone = rgb(176, 160, 140);
    // The standing wall with its broken top.
    const double left = x - s * 0.42, right = x + s * 0.08, wallH = s * 0.62;
    cairo_move_to(cr, left, baseY);
    cairo_line_to(cr, left, baseY - wallH);
    cairo_line_to(cr, left + s * 0.08, baseY - wallH);
    cairo_line_to(cr, left + s * 0.12, baseY - wallH * 0.88);
    cairo_line_to(cr, left + s * 0.2, baseY - wallH * 0.94);
    cairo_line_to(cr, left + s * 0.27, baseY - wallH * 0.7);
    cairo_line_to(cr, left + s * 0.36, baseY - wallH * 0.76);
    cairo_line_to(cr, right, baseY - wallH * 0.5);
    cairo_line_to(cr, right, baseY);
    cairo_close_path(cr);
    inked(cr, stone, s);
    // Courses of masonry.
    cairo_set_line_width(cr, std::max(0.6, s * 0.012));
    setCol(cr, scale(stone, 0.7), 0.8);
    for (int k = 1; k <= 3; ++k) {
        const double y = baseY - wallH * 0.2 * k;
        cairo_move_to(cr, left + 1, y);
        cairo_line_to(cr, right - 1, y);
    }
    cairo_stroke(cr);
    // The empty window: an arch open to the sky.
    const double wx = left + s * 0.22, ww = s * 0.12, wy = baseY - wallH * 0.3;
    cairo_move_to(cr, wx - ww / 2, wy);
    cairo_line_to(cr, wx - ww / 2, wy - s * 0.14);
    cairo_arc(cr, wx, wy - s * 0.14, ww / 2, M_PI, 2 * M_PI);
    cairo_line_to(cr, wx + ww / 2, wy);
    cairo_close_path(cr);
    inked(cr, rgb(60, 40, 30), s);
    // A lower stretch of wall, in shade.
    cairo_move_to(cr, right, baseY);
    cairo_line_to(cr, right, baseY - wallH * 0.32);
    cairo_line_to(cr, right + s * 0.1, baseY - wallH * 0.26);
    cairo_line_to(cr, right + s * 0.16, baseY - wallH * 0.3);
    cairo_line_to(cr, right + s * 0.2, baseY - wallH * 0.16);
    cairo_line_to(cr, right + s * 0.2, baseY);
    cairo_close_path(cr);
    inked(cr, scale(stone, 0.86), s);
    // A fallen column and blocks on the grass.
    const double colY = baseY - s * 0.035;
    roundRect(cr, right + s * 0.12, colY - s * 0.035, s * 0.24, s * 0.07, s * 0.03);
    inked(cr, scale(stone, 1.05), s);
    for (int i = 0; i < 3; ++i) {
        const double bx = left - s * 0.1 + i * s * 0.08 + s * 0.03 * hash2(i, 4, seed), bw = s * (0.05 + 0.02 * hash2(i, 5, seed));
        cairo_rectangle(cr, bx, baseY - bw * 0.8, bw, bw * 0.8);
        inked(cr, scale(stone, 0.95), s);
    }
}

// The landmark of a stage, about `s` pixels wide and tall, standing on (x, baseY): a castle,
// a ruined keep, a ring of standing stones or a lone tower, by the stage's number.
void landmark(Canvas& c, int stage, double x, double baseY, double s) {
    // A soft light under it, so it reads on the map and glows with the stage.
    softLight(c.cr(), x, baseY - s * 0.35, s * 0.75, pal::parchment, 0.55);
    switch ((stage - 1) % 4) {
        case 0: castle(c, x, baseY, s, stage); break;
        case 1: ruinedKeep(c, x, baseY, s, stage); break;
        case 2: standingStoneRing(c, x, baseY, s, stage); break;
        default: tower(c, x, baseY, s * 0.3, s * 0.7, rgb(120, 96, 80), pal::candle, stage); break;
    }
}

// Whether a landmark of about `s` pixels standing on (x, baseY) of the screen stands on land.
bool onLand(double x, double baseY, double s) {
    constexpr double kShore = 0.03;  // above the sea level, clear of the coast line
    for (double dx : {-0.6, 0.0, 0.6})
        for (double dy : {0.0, -0.5})
            if (worldMapLand(x + dx * s, baseY + dy * s) < kWorldMapSea + kShore) return false;
    return true;
}

// The world map's picture, painted once: a stage still ahead is drawn faded over it, so what
// lies under a landmark shows through.
const Canvas& worldMapPicture() {
    static Canvas* const picture = [] {
        auto* c = new Canvas(800, 600);
        worldMap(*c);
        c->flush();
        return c;
    }();
    return *picture;
}

// Whether the map is bare land under a landmark of about `s` pixels standing on (x, baseY):
// no tree and no river (both greener than the parchment), no mountain and no coast (their
// ink is dark) under it or close around it.
bool onBareLand(double x, double baseY, double s) {
    Canvas& map = const_cast<Canvas&>(worldMapPicture());
    const int x0 = std::max(0, static_cast<int>(x - 0.6 * s) - 3), x1 = std::min(799, static_cast<int>(x + 0.6 * s) + 3);
    const int y0 = std::max(0, static_cast<int>(baseY - s) - 3), y1 = std::min(599, static_cast<int>(baseY + 0.1 * s) + 3);
    for (int py = y0; py <= y1; ++py) {
        const uint32_t* row = map.row(py);
        for (int px = x0; px <= x1; ++px) {
            const int r = (row[px] >> 16) & 0xFF, g = (row[px] >> 8) & 0xFF;
            if (g >= r || r < 150) return false;
        }
    }
    return true;
}

double distanceToLine(double x, double y, const std::vector<std::pair<double, double>>& line) {
    double best = 1e9;
    for (const auto& [lx, ly] : line) best = std::min(best, std::hypot(x - lx, y - ly));
    return best;
}

// How far the point lies from every glow square (0 inside one).
double distanceToGlows(double x, double y, const std::vector<MapMarker>& markers) {
    double best = 1e9;
    for (const MapMarker& m : markers) {
        const double h = m.glowSide() / 2;
        const double dx = std::max(0.0, std::fabs(x - m.x) - h), dy = std::max(0.0, std::fabs(y - m.y) - h);
        best = std::min(best, std::hypot(dx, dy));
    }
    return best;
}

void paintStage(Canvas& c, const MapFile& map, const MapStage& stage) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, -stage.x, -stage.y);
    // The road: into the stage from the last marker of the stage before, through its own markers.
    std::vector<std::pair<double, double>> points;
    const MapMarker* previous = nullptr;
    for (const MapMarker& m : map.markers) {
        if (m.stage == stage.number) {
            if (points.empty() && previous) points.push_back({previous->x, previous->y});
            points.push_back({m.x, m.y});
        } else if (points.empty()) {
            previous = &m;
        }
    }
    const auto line = roadLine(points);
    if (line.size() > 1) drawRoad(c, line);
    // The landmark where it stands farthest from the road and the markers, on land and wholly
    // inside the picture: its size follows its room (kLandmarkPerRoom), and it stands as tall
    // as it is wide, so its top needs that much room above its foot.
    constexpr double kLandmarkPerRoom = 1.5, kMinLandmark = 28, kMaxLandmark = 64;
    // Bare land is preferred: a stage ahead is drawn faded, and forests or rivers under its
    // landmark would show through it.
    double bestX = stage.x + c.width() / 2.0, bestY = stage.y + c.height() / 2.0, bestRoom = -1;
    bool bestBare = false;
    for (double y = stage.y + 30; y <= stage.y + c.height() - 8; y += 4)
        for (double x = stage.x + 30; x <= stage.x + c.width() - 30; x += 4) {
            const double room = std::min({distanceToLine(x, y - 20, line), distanceToGlows(x, y - 20, map.markers),
                                          x - stage.x, stage.x + c.width() - x, (y - stage.y - 4) / kLandmarkPerRoom});
            const double s = std::clamp(room * kLandmarkPerRoom, kMinLandmark, kMaxLandmark);
            if (bestBare && room <= bestRoom) continue;
            if (!onLand(x, y, s)) continue;
            const bool bare = onBareLand(x, y, s);
            if ((bare && !bestBare) || (bare == bestBare && room > bestRoom)) {
                bestRoom = room;
                bestX = x;
                bestY = y;
                bestBare = bare;
            }
        }
    const double size = std::clamp(bestRoom * kLandmarkPerRoom, kMinLandmark, kMaxLandmark);
    landmark(c, stage.number, bestX, bestY, size);
    cairo_restore(cr);
    // The markers show through from under the picture.
    maskAlpha(c, [&](int px, int py) {
        double keep = 1;
        for (const MapMarker& m : map.markers) {
            const double dx = std::fabs(px + 0.5 + stage.x - m.x), dy = std::fabs(py + 0.5 + stage.y - m.y);
            const double glowHalf = m.glowSide() / 2 + 1, clearRadius = m.pictureSide() / 2 + kMarkerClearance;
            if (std::hypot(dx, dy) < clearRadius) return 0.0;
            if (dx < glowHalf && dy < glowHalf) keep = kOverGlowAlpha;
        }
        return keep;
    });
}

}  // namespace

std::string mapAsRead() {
    const MapFile map = readMapFile(ARTGEN_MAP_FILE);
    std::string text;
    char line[512];
    for (const MapMarker& m : map.markers) {
        std::snprintf(line, sizeof line, "marker %d stage %d kind %d at %.17g %.17g\n", m.number,
                      m.stage, m.kind, m.x, m.y);
        text += line;
    }
    for (const MapStage& s : map.stages) {
        std::snprintf(line, sizeof line, "stage %d at %d %d: ", s.number, s.x, s.y);
        text += line + s.image + "\n";
    }
    return text;
}

ARTGEN_FAMILY(mapStageFamily) {
    const MapFile map = readMapFile(ARTGEN_MAP_FILE);
    for (const MapStage& stage : map.stages) {
        int w = 0, h = 0;
        if (!manifestSize(stage.image, w, h))
            throw std::runtime_error("the stage picture " + stage.image + " of " + ARTGEN_MAP_FILE +
                                     " has no row in the image manifest (its size)");
        addImage(stage.image, w, h, [map, stage](Canvas& c) { paintStage(c, map, stage); });
    }
}

}  // namespace artgen
