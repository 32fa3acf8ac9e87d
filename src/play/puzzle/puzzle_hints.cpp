/*
 * Starts, shows and stops the puzzle's sparkling hints. show picks the two pieces and records
 * their corners and size, Update spawns sparks at random points over both while active is 1, and
 * Hide clears active. The opening mode first moves its named pieces into each other's home cells,
 * while a requested hint picks a random misplaced piece and the piece whose home it covers.
 */
#include "play/puzzle/puzzle_hints.h"

#include "play/puzzle/puzzle_manager.h"
#include "platform/numbers/random_numbers.h"

namespace {

// The sparks start in the upper left part of each piece, this share of it in both directions.
constexpr float kSparkArea = 0.8f;

// The piece of `board` that stands on `cell`.
PuzzleButtonPtr HolderOf(const PuzzleGridPtr& board, int32_t cell) {
  // A linear scan of the board's list that returns null when no piece stands on `cell`.
  for (const ButtonPtr& button : *board->cells) {
    auto piece = std::static_pointer_cast<TPuzzleButton>(button);
    if (piece->cell == cell) return piece;
  }
  return nullptr;
}

void SwapCells(const PuzzleButtonPtr& a, const PuzzleButtonPtr& b) {
  if (a && b) std::swap(a->cell, b->cell);
}

SparkPtr HintSpark(int32_t x, int32_t y) {
  // Draws into locals in the order blue, green, red, life, scale, image, then vy, vx.
  const int32_t blue = Rand(100, 150);
  const int32_t green = Rand(100, 150);
  const int32_t red = Rand(100, 255);
  const int32_t life = Rand(50, 100);
  const float scale = static_cast<float>(Rnd(0.5, 1.0));
  const int32_t image = Rand(1, 3);
  SparkPtr spark = TSpark::Create(sparkImages[static_cast<size_t>(image)], x, y, scale, life, red,
                                  green, blue, 1, 1);
  const float vy = static_cast<float>(Rnd(-0.5, 0.5));
  const float vx = static_cast<float>(Rnd(-0.5, 0.5));
  spark->setVelocity(vx, vy);
  return spark;
}

}  // namespace

int32_t THints::show(const PuzzleGridPtr& board, int32_t mode, int32_t hintA, int32_t hintB) {
  if (!board || active == 1 || board->IsSet() == 1) return 0;
  PuzzleButtonPtr first, second;
  if (mode != kRequested) {
    // The hint indices are looked up in the global puzzle's grid when that exists, but the cell
    // swaps below act on `board`.
    const PuzzleGridPtr& pieces = puzzle ? puzzle->grid : board;
    first = pieces->Piece(hintA);
    second = pieces->Piece(hintB);
    if (!first || !second) return 0;
    PuzzleButtonPtr firstHomeHolder = HolderOf(board, first->id);
    PuzzleButtonPtr secondHomeHolder = HolderOf(board, second->id);
    // First takes the cell of whichever piece stood on second's home, and that piece takes first's
    // old cell; the next swap does the same for second. If first already stands on second's home,
    // the swap is with itself and changes nothing.
    SwapCells(first, secondHomeHolder);
    SwapCells(second, firstHomeHolder);
    // Setting targetCell to cell leaves nothing to fly, so SetPosition places the four pieces at
    // once.
    for (const PuzzleButtonPtr& p : {first, second, firstHomeHolder, secondHomeHolder})
      if (p) p->targetCell = p->cell;
    for (const PuzzleButtonPtr& p : {first, second, firstHomeHolder, secondHomeHolder})
      if (p) p->SetPosition();
  } else {
    const int32_t count = board->cells->Count();
    // This loop only ends once it draws a piece whose IsInPlace is 0.
    do {
      first = board->Piece(Rand(0, count - 1));
    } while (first->IsInPlace() != 0);
    // The piece at list position k has home k, so this is the piece whose home first covers, and
    // swapping the two sends it home.
    second = board->Piece(first->cell);
    if (!second) return 0;
  }
  active = 1;
  firstX = static_cast<int32_t>(first->dim->Left());
  firstY = static_cast<int32_t>(first->dim->Top());
  secondX = static_cast<int32_t>(second->dim->Left());
  secondY = static_cast<int32_t>(second->dim->Top());
  pieceWidth = static_cast<int32_t>(first->dim->width);
  pieceHeight = static_cast<int32_t>(first->dim->height);
  return 0;
}

void THints::Hide() { active = 0; }

void THints::Update() {
  if (active != 1) return;
  SetBlend(ALPHABLEND);
  const float w = static_cast<float>(pieceWidth) * kSparkArea;
  const float h = static_cast<float>(pieceHeight) * kSparkArea;
  // For example, a 67 pixel wide piece gives w = 53.6, so x1 falls in firstX..firstX+53.
  const int32_t x1 = Rand(firstX, static_cast<int32_t>(static_cast<float>(firstX) + w));
  const int32_t x2 = Rand(secondX, static_cast<int32_t>(static_cast<float>(secondX) + w));
  const int32_t y1 = Rand(firstY, static_cast<int32_t>(static_cast<float>(firstY) + h));
  const int32_t y2 = Rand(secondY, static_cast<int32_t>(static_cast<float>(secondY) + h));
  lastSpark = HintSpark(x1, y1);
  lastSpark = HintSpark(x2, y2);
}
