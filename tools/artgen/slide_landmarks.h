// The landmarks of the level backgrounds (gfx/slides/Na.jpg): the moons, the planet, the mill and
// the lighthouse that a slide is remembered by. A board level draws its magic sphere, hourglass and score panel down the left
// of the screen and its framed board right of them, so a landmark must stand in the sky or the
// land that stays bare round them on every level the slide is shown behind. The painter draws
// each landmark from this table, and the content tests lay every level's panels and board over
// the same places.
//
// Plain data, no drawing: the game's tests include it too.
#pragma once

namespace slide_landmarks {

// A disc (a moon or a planet, a crescent's whole disc) or a box (a building with all it holds up:
// a mill's sails, a lighthouse's roof; a planet's ring).
struct Landmark {
    int slide;         // gfx/slides/<slide>a.jpg
    const char* what;
    bool disc;
    double x, y;       // a disc's centre, a box's top-left corner
    double r;          // a disc's radius
    double w, h;       // a box's size
};

constexpr Landmark Disc(int slide, const char* what, double x, double y, double r) {
    return {slide, what, true, x, y, r, 0, 0};
}
constexpr Landmark Box(int slide, const char* what, double x, double y, double w, double h) {
    return {slide, what, false, x, y, 0, w, h};
}

// The sky left bare on every level is a band along the top and the top-right corner; the land,
// the gap between the panels and the board.
inline constexpr Landmark kValleyCrescent = Disc(1, "the crescent over the valley", 768, 46, 30);
// A moon and a planet too great for the bare sky rise past the picture's top-right corner: what
// the screen shows of them stands in the corner.
inline constexpr Landmark kVioletMoon = Disc(2, "the violet moon over the ruins", 830, -30, 100);
inline constexpr Landmark kLakeMoon = Disc(6, "the moon over the lake", 700, 46, 26);
inline constexpr Landmark kCanyonMoon = Disc(7, "the canyon's crescent", 690, 28, 24);
inline constexpr Landmark kCanyonSmallMoon = Disc(7, "the canyon's small moon", 760, 68, 11);
inline constexpr Landmark kMonasteryCrescent = Disc(8, "the crescent over the monastery", 778, 44, 22);
inline constexpr Landmark kLighthouse = Box(10, "the lighthouse on its cliff", 166, 150, 38, 165);
inline constexpr Landmark kShrineMoon = Disc(13, "the moon over the waterfall", 640, 54, 28);
inline constexpr Landmark kRingedPlanet = Disc(14, "the ringed planet", 800, 10, 70);
inline constexpr Landmark kPlanetsRing = Box(14, "the planet's ring", 672, 0, 128, 36);
inline constexpr Landmark kHarvestMoon = Disc(18, "the harvest moon", 700, 76, 46);
inline constexpr Landmark kWindmill = Box(18, "the windmill and its sails", 166, 288, 80, 124);

inline constexpr Landmark kAll[] = {kValleyCrescent, kVioletMoon,   kLakeMoon,     kCanyonMoon,
                                    kCanyonSmallMoon, kMonasteryCrescent, kLighthouse, kShrineMoon,
                                    kRingedPlanet,   kPlanetsRing,  kHarvestMoon,  kWindmill};

}  // namespace slide_landmarks
