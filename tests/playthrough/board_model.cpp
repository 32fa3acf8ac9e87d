// The play-through's board model and placement choice (see the header).
#include "board_model.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace playthrough {

namespace {

// The four 2 x 2 squares of a boss's ring, from the boss square's top-left cell.
constexpr int kRingSquares[4][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};

// The spells the model casts: holy fire burns the spell's row and column to the first hole,
// vanish takes every fifth occupied cell, the bomb the 5 x 5 square round it, the drain every
// rune of the colour it lay on, the heal turns every stone back into its rune; the teleport
// gives every fourth rune another colour at random (the model only counts it).
constexpr int kHolyFire = 1;
constexpr int kVanish = 2;
constexpr int kBomb = 3;
constexpr int kDrain = 4;
constexpr int kHeal = 5;
constexpr int kTeleport = 6;
constexpr int kVanishGap = 4;
constexpr int kBombReach = 2;

template <class Visit>
void ForEachRingCell(const BossSquare& boss, Visit visit) {
  for (const auto& square : kRingSquares)
    for (int dx = 0; dx < 2; ++dx)
      for (int dy = 0; dy < 2; ++dy) visit(boss.x + square[0] + dx, boss.y + square[1] + dy);
}

bool OnBoard(int x, int y) { return x >= 0 && y >= 0 && x < kCells && y < kCells; }

// Marks (bit y of column x: the cell (x, y)) every run of three or more cells of one colour
// along rows and columns, as the board finds them: each cell of such a run starts or continues a
// window of three alike.
void MarkRuns(const BoardView& view, std::array<uint32_t, kCells>& marks) {
  std::array<uint32_t, kCells> alikeRight{};  // the cell has a colour, the one to its right too
  for (size_t x = 0; x < kCells; ++x) {
    const auto& colour = view.colour[x];
    uint32_t alikeDown = 0, right = 0;
    for (size_t y = 0; y < kCells; ++y) {
      const int c = colour[y];
      alikeDown |= static_cast<uint32_t>(y + 1 < kCells && c != 0 && c == colour[y + 1]) << y;
      right |= static_cast<uint32_t>(x + 1 < kCells && c != 0 && c == view.colour[x + 1][y]) << y;
    }
    const uint32_t down3 = alikeDown & alikeDown >> 1;
    marks[x] |= down3 | down3 << 1 | down3 << 2;
    alikeRight[x] = right;
  }
  for (size_t x = 0; x + 2 < kCells; ++x) {
    const uint32_t right3 = alikeRight[x] & alikeRight[x + 1];
    marks[x] |= right3;
    marks[x + 1] |= right3;
    marks[x + 2] |= right3;
  }
}

// Weights of the judgement. A cleared cell is worth most where the goal wants it; the runes
// left behind cost, the more so when the board is to be emptied; three cells in a line holding
// two runes of one colour and an open cell are a run in the making, one rune and two open cells
// room for one; a rune that no such line can ever clear stays for good; a single open cell
// walled in can only take a one-rune block; a boss ring's cells count by the colour they hold.
constexpr double kClearedCell = 12.0;
constexpr double kClearedNeeded = 10.0;
constexpr double kRestoredStone = 6.0;
constexpr double kRuneLeft = 2.0;
constexpr double kRuneLeftEmptyGoal = 10.0;
constexpr double kRuneLeftBossGoal = 10.0;
constexpr double kCrowdedFrom = 0.2;
constexpr double kCrowding = 8000.0;
constexpr double kAlmostRun = 4.0;
constexpr double kRoomForRun = 0.4;
constexpr double kDeadRune = 6.0;
// On a board to be emptied a rune one short of a run needs one more; a lone rune two, and each
// block that brings them brings others.
constexpr double kLoneRune = 8.0;
constexpr double kWalledCell = 7.0;
constexpr double kBossDown = 2000.0;
constexpr double kWin = 100000.0;
constexpr double kRingRight = 15.0;
constexpr double kRingWrong = 40.0;
constexpr double kRingGrowth = 3.0;
constexpr double kQuarterTurn = 0.3;
// A teleport on a boss level scatters the colours of the rings in the making.
constexpr double kTeleportOnRings = 150.0;
// An open ring cell with no open cell beside it can only take a one-rune block.
constexpr double kRingWalled = 25.0;
// The level's deals that fit nowhere, as a share of them: the next but one ends the level.
constexpr double kNoRoom = 1500.0;
// A spell still lying on the board: a later run through its cell sets it off.
constexpr double kSpellLying = 8.0;
// The next block counts at this share; with no place for it at all the board is nearly lost.
constexpr double kNextShare = 0.6;
constexpr double kNextNowhere = -600.0;
// Placements looked at one block further.
constexpr size_t kLookahead = 6;
constexpr int kFewRunes = 8;

// Bit x of the answer: the anchor (x, y) puts every cell of the shape on an open cell of
// `open` (bit x of row y: the cell (x, y) is open).
uint32_t Anchors(const std::array<uint32_t, kCells>& open, const BlockShape& shape, int y) {
  uint32_t anchors = (1u << kCells) - 1;
  for (const BlockCell& cell : shape) {
    const int row = y + cell.dy;
    if (row < 0 || row >= kCells) return 0;
    const uint32_t bits = open[static_cast<size_t>(row)];
    anchors &= cell.dx >= 0 ? bits >> cell.dx : (bits << -cell.dx) & ((1u << kCells) - 1);
  }
  return anchors;
}

// What the judgement of one board reads many times, as bit columns (bit y of column x stands
// for the cell (x, y)) and the open cells also as bit rows: the search judges thousands of
// boards a block, and looking at their cells one by one was most of its work. A placement
// changes few columns, so the facts of the board it leaves are those of the board before with
// the changed columns read again (see Refresh).
struct Facts {
  static constexpr uint32_t kBoard = (1u << kCells) - 1;
  std::array<uint32_t, kCells> underBoss{};
  std::array<uint32_t, kCells> inPlay{};    // usable and under no boss
  std::array<uint32_t, kCells> stones{};
  std::array<uint32_t, kCells> spells{};    // runes with a spell that a run sets off
  std::array<uint32_t, kCells> openRows{};  // bit x of row y: (x, y) open
  std::array<uint32_t, kCells> open{};
  std::array<uint32_t, kCells> walled{};    // open, and no open cell beside it
  std::array<uint32_t, kCells> occupied{};
  // For the windows of three, with two columns past the right edge: cells that no window
  // through them can clear (holes, boss squares, runes of no colour, off the board), runes of
  // a colour, and whether a cell's colour is the one of the cell one or two further down or
  // right.
  std::array<uint32_t, kCells + 2> dead{};
  std::array<uint32_t, kCells + 2> rune{};
  std::array<uint32_t, kCells + 2> sameDown1{}, sameDown2{}, sameRight1{}, sameRight2{};

  Facts() = default;
  explicit Facts(const BoardView& v) {
    for (const BossSquare& boss : v.bosses)
      for (int x = boss.x; x <= boss.x + 1; ++x)
        for (int y = boss.y; y <= boss.y + 1; ++y)
          if (OnBoard(x, y)) underBoss[static_cast<size_t>(x)] |= 1u << y;
    dead.fill(~0u);
    for (size_t x = 0; x < kCells; ++x) {
      ReadColumn(v, x);
      ReadRight(v, x);
    }
    Wall();
  }

  // `v` is `before` with the cells of the columns in `changed` (bit x: column x) changed and
  // the same bosses: the facts of `v` from `facts`, those of `before`.
  void Refresh(const Facts& facts, const BoardView& v, uint32_t changed) {
    *this = facts;
    for (uint32_t columns = changed & kBoard; columns != 0; columns &= columns - 1) {
      const size_t x = static_cast<size_t>(std::countr_zero(columns));
      for (uint32_t& row : openRows) row &= ~(1u << x);
      ReadColumn(v, x);
    }
    // A column's sameness to the right reads the two columns after it.
    for (uint32_t columns = (changed | changed >> 1 | changed >> 2) & kBoard; columns != 0;
         columns &= columns - 1)
      ReadRight(v, static_cast<size_t>(std::countr_zero(columns)));
    Wall();
  }

  bool Walled(int x, int y) const {
    return OnBoard(x, y) && (walled[static_cast<size_t>(x)] >> y & 1u) != 0;
  }

 private:
  void ReadColumn(const BoardView& v, size_t x) {
    uint32_t deadBits = ~kBoard, runeBits = 0, takenBits = 0, stoneBits = 0;
    uint32_t spellBits = 0, usableBits = 0;
    uint32_t down1 = 0, down2 = 0;
    const auto& colour = v.colour[x];
    for (size_t y = 0; y < kCells; ++y) {
      const int c = colour[y];
      down1 |= static_cast<uint32_t>(y + 1 < kCells && c == colour[y + 1]) << y;
      down2 |= static_cast<uint32_t>(y + 2 < kCells && c == colour[y + 2]) << y;
      const uint32_t taken = v.occupied[x][y] ? 1u : 0u;
      takenBits |= taken << y;
      stoneBits |= static_cast<uint32_t>(v.stone[x][y]) << y;
      spellBits |= static_cast<uint32_t>(v.spell[x][y] >= kHolyFire && v.spell[x][y] <= kDrain) << y;
      usableBits |= static_cast<uint32_t>(v.usable[x][y]) << y;
      openRows[y] |= static_cast<uint32_t>(v.usable[x][y] && !(underBoss[x] >> y & 1u) && !taken) << x;
      runeBits |= static_cast<uint32_t>(taken && c != 0) << y;
    }
    const uint32_t playable = usableBits & ~underBoss[x];
    deadBits |= ~playable | (takenBits & ~runeBits);
    dead[x] = deadBits;
    rune[x] = runeBits & playable;
    open[x] = playable & ~takenBits;
    occupied[x] = takenBits;
    stones[x] = stoneBits;
    spells[x] = takenBits & spellBits;
    inPlay[x] = playable;
    sameDown1[x] = down1;
    sameDown2[x] = down2;
  }

  void ReadRight(const BoardView& v, size_t x) {
    uint32_t right1 = 0, right2 = 0;
    for (size_t y = 0; y < kCells; ++y) {
      const int c = v.colour[x][y];
      right1 |= static_cast<uint32_t>(x + 1 < kCells && c == v.colour[x + 1][y]) << y;
      right2 |= static_cast<uint32_t>(x + 2 < kCells && c == v.colour[x + 2][y]) << y;
    }
    sameRight1[x] = right1;
    sameRight2[x] = right2;
  }

  void Wall() {
    for (size_t x = 0; x < kCells; ++x) {
      const uint32_t left = x > 0 ? open[x - 1] : 0;
      const uint32_t right = x + 1 < kCells ? open[x + 1] : 0;
      walled[x] = open[x] & ~(open[x] << 1) & ~(open[x] >> 1) & ~left & ~right;
    }
  }
};

// The facts of the board a placement on `before` leaves, from those of `before`.
void FactsAfter(const BoardView& before, const Facts& facts, const Outcome& outcome, Facts& out) {
  const BoardView& after = outcome.after;
  const bool sameBosses = before.bosses.size() == after.bosses.size() &&
                          std::equal(before.bosses.begin(), before.bosses.end(), after.bosses.begin(),
                                     [](const BossSquare& p, const BossSquare& q) {
                                       return p.x == q.x && p.y == q.y && p.colour == q.colour;
                                     });
  if (sameBosses) {
    out.Refresh(facts, after, outcome.changedColumns);
  } else {
    out = Facts(after);
  }
}

// The windows of three cells starting on each cell of a column: those that can still become a
// run (no dead cell, no two colours), and of them those holding one rune and two runes.
struct Windows {
  uint32_t alive = 0;
  uint32_t one = 0;
  uint32_t two = 0;
};

// The window's cells a, b, c as bit columns: dead, runes, and whether a's colour is b's, b's
// is c's and a's is c's.
inline Windows Classify(uint32_t deadA, uint32_t deadB, uint32_t deadC, uint32_t runeA, uint32_t runeB,
                 uint32_t runeC, uint32_t sameAB, uint32_t sameBC, uint32_t sameAC) {
  const uint32_t mixed = (runeA & runeB & ~sameAB) | (runeB & runeC & ~sameBC) | (runeA & runeC & ~sameAC);
  Windows w;
  w.alive = ~(deadA | deadB | deadC) & ~mixed & Facts::kBoard;
  const uint32_t three = runeA & runeB & runeC;
  w.two = ((runeA & runeB) | (runeA & runeC) | (runeB & runeC)) & ~three & w.alive;
  w.one = (runeA ^ runeB ^ runeC) & ~three & w.alive;
  return w;
}

// The runs in the making: windows one rune short of a run, windows with room to become one,
// and runes that no window can ever clear. The sum is taken cell by cell in a fixed order, a
// column's downward window, its rightward one, then a walled-in cell: its rounding is part of
// the choice between placements.
double Prospects(const BoardView& v, const Facts& f) {
  std::array<uint32_t, kCells> hope{}, paired{};
  std::array<Windows, kCells> down{}, right{};
  for (size_t x = 0; x < kCells; ++x) {
    down[x] = Classify(f.dead[x], f.dead[x] >> 1, f.dead[x] >> 2, f.rune[x], f.rune[x] >> 1,
                       f.rune[x] >> 2, f.sameDown1[x], f.sameDown1[x] >> 1, f.sameDown2[x]);
    right[x] = Classify(f.dead[x], f.dead[x + 1], f.dead[x + 2], f.rune[x], f.rune[x + 1],
                        f.rune[x + 2], f.sameRight1[x], f.sameRight1[x + 1], f.sameRight2[x]);
    hope[x] |= down[x].alive | down[x].alive << 1 | down[x].alive << 2;
    paired[x] |= down[x].two | down[x].two << 1 | down[x].two << 2;
    for (size_t k = x; k < x + 3 && k < kCells; ++k) {
      hope[k] |= right[x].alive;
      paired[k] |= right[x].two;
    }
  }
  double score = 0.0;
  for (size_t x = 0; x < kCells; ++x) {
    const Windows& d = down[x];
    const Windows& r = right[x];
    for (uint32_t cells = d.one | d.two | r.one | r.two | f.walled[x]; cells != 0; cells &= cells - 1) {
      const uint32_t bit = cells & -cells;
      if (d.two & bit) score += kAlmostRun;
      if (d.one & bit) score += kRoomForRun;
      if (r.two & bit) score += kAlmostRun;
      if (r.one & bit) score += kRoomForRun;
      if (f.walled[x] & bit) score -= kWalledCell;
    }
  }
  for (size_t x = 0; x < kCells; ++x) {
    const uint32_t hopeless = f.occupied[x] & ~hope[x] & Facts::kBoard;
    const uint32_t lone = v.goal == 2 ? f.occupied[x] & ~paired[x] & Facts::kBoard : 0;
    for (uint32_t cells = hopeless | lone; cells != 0; cells &= cells - 1) {
      const uint32_t bit = cells & -cells;
      if (hopeless & bit) score -= kDeadRune;
      if (lone & bit) score -= kLoneRune;
    }
  }
  return score;
}

// The level's deals by the cells of their turns alone (room does not ask for colours), each
// distinct one once with the number of entries that deal it: read again when the list changes.
struct Deals {
  std::shared_ptr<const std::vector<BlockTurns>> from;
  std::vector<std::pair<BlockTurns, int>> distinct;
};

const Deals& DealsOf(const std::shared_ptr<const std::vector<BlockTurns>>& dealt) {
  static thread_local Deals deals;
  if (deals.from == dealt) return deals;
  deals.from = dealt;
  deals.distinct.clear();
  for (const BlockTurns& block : *dealt) {
    if (block.empty()) continue;  // fits nowhere, yet never ends the level
    BlockTurns cells = block;
    for (BlockShape& shape : cells.turns) {
      for (BlockCell& cell : shape) cell.colour = 0;
      std::sort(shape.begin(), shape.end(), [](const BlockCell& a, const BlockCell& b) {
        return a.dx != b.dx ? a.dx < b.dx : a.dy < b.dy;
      });
    }
    auto same = [&](const std::pair<BlockTurns, int>& seen) {
      for (size_t r = 0; r < 4; ++r) {
        const BlockShape& a = seen.first.turns[r];
        const BlockShape& b = cells.turns[r];
        if (a.size() != b.size() ||
            !std::equal(a.begin(), a.end(), b.begin(), [](const BlockCell& p, const BlockCell& q) {
              return p.dx == q.dx && p.dy == q.dy;
            }))
          return false;
      }
      return true;
    };
    auto seen = std::find_if(deals.distinct.begin(), deals.distinct.end(), same);
    if (seen != deals.distinct.end()) {
      ++seen->second;
    } else {
      deals.distinct.emplace_back(std::move(cells), 1);
    }
  }
  return deals;
}

// The share of the level's deals that would fit nowhere on the board, each shape tried in its
// four turns over the rows' open cells as bit masks.
double ShareWithoutRoom(const BoardView& v, const Facts& f) {
  if (!v.dealt || v.dealt->empty()) return 0.0;
  auto fitsSomewhere = [&](const BlockTurns& block) {
    for (const BlockShape& shape : block.turns)
      for (int y = 0; y < kCells; ++y)
        if (Anchors(f.openRows, shape, y) != 0) return true;
    return false;
  };
  int without = 0;
  for (const auto& [block, entries] : DealsOf(v.dealt).distinct)
    if (!fitsSomewhere(block)) without += entries;
  return static_cast<double>(without) / static_cast<double>(v.dealt->size());
}

double Rings(const BoardView& v, const Facts& f) {
  double score = 0.0;
  for (const BossSquare& boss : v.bosses) {
    int right = 0;
    ForEachRingCell(boss, [&](int x, int y) {
      if (!OnBoard(x, y) || !v.occupied[x][y]) return;
      if (v.colour[x][y] == boss.colour) {
        ++right;
      } else {
        score -= kRingWrong;
      }
    });
    // The closer the ring is to closing, the more each cell of it is worth.
    score += right * kRingRight + right * right * kRingGrowth;
    // A ring cell still open wants a way in: an open cell beside it.
    ForEachRingCell(boss, [&](int x, int y) {
      if (f.Walled(x, y)) score -= kRingWalled;
    });
  }
  return score;
}

}  // namespace

namespace {

// Place into an outcome kept from the last placement: the search places thousands a block, and
// building each outcome afresh (its copy zeroed first, its boss list allocated) cost more than
// what is placed.
void PlaceInto(const BoardView& view, const BlockShape& shape, int x, int y, Outcome& out) {
  out.cleared = out.restored = out.clearedNeeded = out.bossesDown = out.spellsCast = out.teleports = 0;
  out.changedColumns = 0;
  BoardView& v = out.after;
  v = view;
  for (const BlockCell& cell : shape) {
    v.occupied[x + cell.dx][y + cell.dy] = true;
    v.colour[x + cell.dx][y + cell.dy] = cell.colour;
    out.changedColumns |= 1u << (x + cell.dx);
  }
  std::array<uint32_t, kCells> marks{};
  MarkRuns(v, marks);
  size_t standing = 0;  // the bosses left standing, in their order
  for (size_t k = 0; k < v.bosses.size(); ++k) {
    const BossSquare boss = v.bosses[k];
    bool closed = true;
    ForEachRingCell(boss, [&](int cx, int cy) {
      closed = closed && OnBoard(cx, cy) && v.occupied[cx][cy] && v.colour[cx][cy] == boss.colour;
    });
    if (closed) {
      ForEachRingCell(boss, [&](int cx, int cy) { marks[static_cast<size_t>(cx)] |= 1u << cy; });
      ++out.bossesDown;
    } else {
      v.bosses[standing++] = boss;
    }
  }
  v.bosses.resize(standing);
  std::vector<std::array<int, 4>> setOff;  // x, y, kind, the colour under it
  auto take = [&](int cx, int cy) {
    int& want = v.needed[static_cast<size_t>(std::clamp(v.colour[cx][cy], 0, kColours - 1))];
    if (want > 0) {
      --want;
      ++out.clearedNeeded;
    }
    if (v.spell[cx][cy] != 0) {
      setOff.push_back({cx, cy, v.spell[cx][cy], v.colour[cx][cy]});
      v.spell[cx][cy] = 0;
    }
    v.occupied[cx][cy] = false;
    v.stone[cx][cy] = false;
    v.colour[cx][cy] = 0;
    out.changedColumns |= 1u << cx;
    ++out.cleared;
  };
  for (int cx = 0; cx < kCells; ++cx) {
    for (uint32_t cells = marks[static_cast<size_t>(cx)]; cells != 0; cells &= cells - 1) {
      const int cy = std::countr_zero(cells);
      if (!v.occupied[cx][cy]) continue;
      if (v.stone[cx][cy]) {
        v.stone[cx][cy] = false;
        out.changedColumns |= 1u << cx;
        ++out.restored;
        continue;
      }
      take(cx, cy);
    }
  }
  // The spells set off, as they will be cast (the drain's colour is drawn then: left out).
  for (size_t k = 0; k < setOff.size(); ++k) {
    const auto [sx, sy, kind, under] = setOff[k];
    ++out.spellsCast;
    auto hit = [&](int cx, int cy) {
      if (OnBoard(cx, cy) && v.usable[cx][cy] && v.occupied[cx][cy]) take(cx, cy);
    };
    switch (kind) {
      case kHolyFire:
        for (const auto& step : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          for (int cx = sx, cy = sy; OnBoard(cx, cy) && v.usable[cx][cy]; cx += step[0], cy += step[1])
            hit(cx, cy);
        break;
      case kVanish: {
        int counter = 0;
        for (int cx = 0; cx < kCells; ++cx) {
          for (int cy = 0; cy < kCells; ++cy) {
            if (!v.occupied[cx][cy]) continue;
            if (counter > 0) {
              counter = (counter + 1) % (kVanishGap + 1);
              continue;
            }
            if (v.spell[cx][cy] != 0) continue;
            hit(cx, cy);
            counter = 1;
          }
        }
        break;
      }
      case kBomb:
        for (int cx = sx - kBombReach; cx <= sx + kBombReach; ++cx)
          for (int cy = sy - kBombReach; cy <= sy + kBombReach; ++cy) hit(cx, cy);
        break;
      case kDrain:
        for (int cx = 0; cx < kCells; ++cx)
          for (int cy = 0; cy < kCells; ++cy)
            if (v.occupied[cx][cy] && v.colour[cx][cy] == under) hit(cx, cy);
        break;
      case kHeal:
        for (auto& column : v.stone) column.fill(false);
        out.changedColumns = Facts::kBoard;
        break;
      case kTeleport:
        ++out.teleports;
        break;
      default:
        break;
    }
  }
}

}  // namespace

Outcome Place(const BoardView& view, const BlockShape& shape, int x, int y) {
  Outcome out;
  PlaceInto(view, shape, x, y, out);
  return out;
}

double Gain(const Outcome& outcome) {
  double gain = outcome.cleared * kClearedCell + outcome.restored * kRestoredStone +
                outcome.bossesDown * kBossDown;
  if (outcome.after.goal == 1) gain += outcome.clearedNeeded * kClearedNeeded;
  if (outcome.after.goal == 3) gain -= outcome.teleports * kTeleportOnRings;
  return gain;
}

namespace {

// What Standing counts: the runes left (a stone twice), the spells lying, the cells in play and
// the open ones.
struct CellCounts {
  int runes = 0;
  int spells = 0;
  int usable = 0;
  int open = 0;
};

template <class Count>
inline CellCounts CountCellsBy(const Facts& f, const std::array<uint32_t, kCells>& ringRight,
                               Count count) {
  CellCounts n;
  for (size_t x = 0; x < kCells; ++x) {
    const uint32_t clutter = f.occupied[x] & ~ringRight[x];
    n.runes += count(clutter) + count(clutter & f.stones[x]);
    n.spells += count(f.spells[x]);
    n.usable += count(f.inPlay[x]);
    n.open += count(f.open[x]);
  }
  return n;
}

CellCounts CountCellsPortably(const Facts& f, const std::array<uint32_t, kCells>& ringRight) {
  return CountCellsBy(f, ringRight, [](uint32_t bits) { return std::popcount(bits); });
}

// The build targets every x86-64, whose first processors had no popcount instruction (the
// count was then a library call, a few percent of the search): the instruction where the
// processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("popcnt"))) CellCounts CountCellsByInstruction(
    const Facts& f, const std::array<uint32_t, kCells>& ringRight) {
  return CountCellsBy(f, ringRight, [](uint32_t bits) { return __builtin_popcount(bits); });
}

CellCounts CountCells(const Facts& f, const std::array<uint32_t, kCells>& ringRight) {
  static const bool instruction = __builtin_cpu_supports("popcnt");
  return instruction ? CountCellsByInstruction(f, ringRight) : CountCellsPortably(f, ringRight);
}
#else
CellCounts CountCells(const Facts& f, const std::array<uint32_t, kCells>& ringRight) {
  return CountCellsPortably(f, ringRight);
}
#endif

double Standing(const BoardView& v, const Facts& f) {
  // Runes of a boss's colour on its ring are its closing, not clutter.
  std::array<uint32_t, kCells> ringRight{};
  for (const BossSquare& boss : v.bosses)
    ForEachRingCell(boss, [&](int x, int y) {
      if (OnBoard(x, y) && v.occupied[x][y] && v.colour[x][y] == boss.colour)
        ringRight[static_cast<size_t>(x)] |= 1u << y;
    });
  const CellCounts n = CountCells(f, ringRight);
  const double runeCost = v.goal == 2 ? kRuneLeftEmptyGoal : v.goal == 3 ? kRuneLeftBossGoal : kRuneLeft;
  // A crowded board is a game over in the making.
  const double filled = n.usable > 0 ? 1.0 - static_cast<double>(n.open) / n.usable : 0.0;
  const double crowding = std::max(0.0, filled - kCrowdedFrom);
  return Prospects(v, f) + Rings(v, f) + n.spells * kSpellLying - n.runes * runeCost -
         kCrowding * crowding * crowding - ShareWithoutRoom(v, f) * kNoRoom;
}

// Won, for a board to be emptied from its bit columns.
bool Won(const BoardView& v, const Facts& f) {
  if (v.goal != 2) return Won(v);
  for (uint32_t column : f.occupied)
    if (column != 0) return false;
  return true;
}

double JudgeWith(const Outcome& outcome, const Facts& f) {
  return Gain(outcome) + Standing(outcome.after, f) + (Won(outcome.after, f) ? kWin : 0.0);
}

}  // namespace

double Standing(const BoardView& v) { return Standing(v, Facts(v)); }

bool Won(const BoardView& v) {
  switch (v.goal) {
    case 1:
      return std::all_of(v.needed.begin(), v.needed.end(), [](int n) { return n <= 0; });
    case 2:
      for (const auto& column : v.occupied)
        for (bool taken : column)
          if (taken) return false;
      return true;
    case 3:
      return v.bosses.empty();
    default:
      return false;
  }
}

double Judge(const Outcome& outcome) {
  return Gain(outcome) + Standing(outcome.after) + (Won(outcome.after) ? kWin : 0.0);
}

namespace {

// A placement of the held block and its judgement on its own; its outcome is placed again for
// the few looked at further (sorting thousands of whole boards cost more than that).
struct Candidate {
  Move move;
  double judged = 0.0;
};

// Calls `visit(x, y)` for every anchor, column by column, where `shape` fits on the board whose
// facts are `f`.
template <class Visit>
void ForEachFit(const Facts& f, const BlockShape& shape, Visit visit) {
  if (shape.empty()) return;
  std::array<uint32_t, kCells> anchors{};
  for (int y = 0; y < kCells; ++y) anchors[static_cast<size_t>(y)] = Anchors(f.openRows, shape, y);
  for (int x = 0; x < kCells; ++x)
    for (int y = 0; y < kCells; ++y)
      if ((anchors[static_cast<size_t>(y)] >> x & 1u) != 0) visit(x, y);
}

// One board's placements: the board, its facts, and an outcome and its facts kept from one
// placement to the next (each built afresh cost more than what is placed).
class Placer {
 public:
  explicit Placer(const BoardView& view) : view_(view), facts_(view) {}
  const Facts& facts() const { return facts_; }
  // The judgement of `shape` placed at (x, y); its outcome and facts stay until the next.
  double Judge(const BlockShape& shape, int x, int y) {
    PlaceInto(view_, shape, x, y, outcome_);
    FactsAfter(view_, facts_, outcome_, after_);
    return JudgeWith(outcome_, after_);
  }

 private:
  const BoardView& view_;
  const Facts facts_;
  Outcome outcome_;
  Facts after_;
};

// Every placement of every turn of `block` on `view`, judged on its own.
std::vector<Candidate> Candidates(const BoardView& view, const BlockTurns& block, int currentTurn) {
  std::vector<Candidate> found;
  found.reserve(4 * kCells * kCells);
  Placer placer(view);
  for (int r = 0; r < 4; ++r) {
    const BlockShape& shape = block.turns[static_cast<size_t>(r)];
    const int turnsNeeded = (r - currentTurn + 4) % 4;
    ForEachFit(placer.facts(), shape, [&](int x, int y) {
      const double judged = placer.Judge(shape, x, y);
      found.push_back(Candidate{Move{r, x, y, judged - turnsNeeded * kQuarterTurn, true}, judged});
    });
  }
  return found;
}

double BestFollowUp(const BoardView& view, const BlockTurns& next) {
  double best = kNextNowhere;
  Placer placer(view);
  for (const BlockShape& shape : next.turns)
    ForEachFit(placer.facts(), shape,
               [&](int x, int y) { best = std::max(best, placer.Judge(shape, x, y)); });
  return best;
}

}  // namespace

Move BestMove(const BoardView& view, const BlockTurns& held, int currentTurn,
              const BlockTurns& next) {
  std::vector<Candidate> found = Candidates(view, held, currentTurn);
  if (found.empty()) return Move{};
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.move.score > b.move.score;
  });
  auto outcomeOf = [&](const Move& move) {
    return Place(view, held.turns[static_cast<size_t>(move.rotation)], move.x, move.y);
  };
  // A placement that wins the level needs no look further.
  if (next.empty() || Won(outcomeOf(found.front().move).after)) return found.front().move;
  // With few runes left on a board to be emptied every placement is looked at one block
  // further: the win is often two blocks away.
  int runes = 0;
  for (const auto& column : view.occupied)
    for (bool taken : column) runes += taken ? 1 : 0;
  const size_t lookahead = view.goal == 2 && runes <= kFewRunes ? found.size() : kLookahead;
  Move best;
  for (size_t k = 0; k < found.size() && k < lookahead; ++k) {
    const Candidate& c = found[k];
    const Outcome outcome = outcomeOf(c.move);
    if (Won(outcome.after)) return c.move;
    // What this placement gains now, then the board one block on (or as it stands, in part).
    const double followUp = BestFollowUp(outcome.after, next);
    const double turnCost = c.judged - c.move.score;
    const double total = Gain(outcome) - turnCost + kNextShare * followUp +
                         (1.0 - kNextShare) * Standing(outcome.after);
    if (!best.valid || total > best.score) {
      best = c.move;
      best.score = total;
    }
  }
  return best;
}

}  // namespace playthrough
