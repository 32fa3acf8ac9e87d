/*
 * Builds and runs one puzzle piece. CreatePuzzleButton makes a piece whose cell and target both
 * start at its id, so it begins at home, and places it from that cell; gridWidth is shared, so
 * each creation resets it for all pieces. State, called each frame, tracks hover, toggles the mark
 * on a click, steps a flight through Move and locks the piece once it stands on its home cell.
 * Prepare must run after targetCell changes and before the Move calls; the flight lands on the
 * kFlightSteps-th Move. Draw picks the locked, hovered or plain look, and DrawShaded paints the
 * departure cell during a flight.
 */
#include "play/puzzle/puzzle_button.h"

#include "services/mouse.h"
#include "platform/input/input.h"
#include "toolkit/dim.h"

int32_t TPuzzleButton::gridWidth = 1;
ImagePtr TPuzzleButton::ramka;
ImagePtr TPuzzleButton::ramkaOn;

namespace {

constexpr int kShadedGrey = 120;
constexpr int kLockedGrey = 200;

}  // namespace

// The col and row passed in are overwritten at once by SetPosition, which derives them from the
// cell.
PuzzleButtonPtr CreatePuzzleButton(const ImagePtr& image, int32_t id, float originX, float originY,
                                   int32_t col, int32_t row, int32_t frame, int32_t gridWidth) {
  auto piece = std::make_shared<TPuzzleButton>();
  piece->id = id;
  piece->cell = id;
  piece->targetCell = id;
  piece->originX = originX;
  piece->originY = originY;
  piece->col = col;
  piece->row = row;
  piece->frame = frame;
  TPuzzleButton::gridWidth = gridWidth;
  piece->image = image;
  piece->dim = CreateDim(0, 0, static_cast<float>(ImageWidth(image)),
                         static_cast<float>(ImageHeight(image)), 0, 1, 1, 0);
  piece->SetPosition();
  return piece;
}

// Example: with gridWidth 4, cell 9 is column 1, row 2, placed one cell width right of and two
// cell heights below the origin.
void TPuzzleButton::SetPosition() {
  col = cell % gridWidth;
  row = cell / gridWidth;
  dim->x = originX + static_cast<float>(col) * dim->width;
  dim->y = originY + static_cast<float>(row) * dim->height;
}

int32_t TPuzzleButton::IsInPlace() { return cell == id ? 1 : 0; }

int32_t TPuzzleButton::IsFlying() { return targetCell != cell ? 1 : 0; }

// The case follows the needed motion: a diagonal flight bends its inner control points sideways by
// 150 times bend, a flight within a row arcs up (down for bend -1) by 40, one within a column arcs
// left (right for -1) by 40. A piece already at its target takes no branch and keeps its old
// points.
void TPuzzleButton::Prepare(int32_t bend) {
  const float left = dim->Left();
  const float top = dim->Top();
  const float tx = originX + static_cast<float>(targetCell % gridWidth) * dim->width;
  const float ty = originY + static_cast<float>(targetCell / gridWidth) * dim->height;
  const float b = static_cast<float>(bend);
  if (left != tx && top != ty) {
    p0x = left, p0y = top;
    p1x = left + kDiagonalBend * b, p1y = top;
    p2x = tx + kDiagonalBend * b, p2y = ty;
    p3x = tx, p3y = ty;
  } else if (left != tx && top == ty) {
    p0x = left, p0y = top;
    p1x = left, p1y = top - kLineBend * b;
    p2x = tx, p2y = top - kLineBend * b;
    p3x = tx, p3y = ty;
  } else if (left == tx && top != ty) {
    p0x = left, p0y = top;
    p1x = left - kLineBend * b, p1y = top;
    p2x = left - kLineBend * b, p2y = ty;
    p3x = tx, p3y = ty;
  }
  flightStep = 0;
  t = 0.0f;
  marked = 0;
}

void TPuzzleButton::Move() {
  t += kFlightStep;
  if (t > 1.0f || t < -1.0f) t = 0.0f;
  const double s = t;
  const double u = 1.0 - s;
  // Cubic Bezier weights blend the four points; at t 0.5 each end weighs 0.125 and each inner
  // point 0.375.
  const double a = u * u * u, b = 3.0 * u * u * s, c = 3.0 * u * s * s, d = s * s * s;
  dim->x = static_cast<float>(a * p0x + b * p1x + c * p2x + d * p3x);
  dim->y = static_cast<float>(a * p0y + b * p1y + c * p2y + d * p3y);
  // The landing goes by the step count: summed in single precision t passes 1.0 on this step.
  if (++flightStep == kFlightSteps) {
    // Landing snaps the piece to the exact cell position and its new column and row.
    cell = targetCell;
    SetPosition();
  }
}

int TPuzzleButton::State() {
  // A locked piece returns before anything is stepped. A click over the piece returns 1 at once,
  // so that frame neither moves the piece nor checks whether it is home.
  if (enabled == 0) return 0;
  if (dim->InXY(static_cast<float>(MouseX()), static_cast<float>(MouseY())) != 0) {
    if (over == 0) OnOver();
    over = 1;
    if (mouse && mouse->hit1 != 0) {
      OnClick();
      marked = marked == 0 ? 1 : 0;
      return 1;
    }
  } else {
    if (over == 1) OnOut();
    over = 0;
  }
  if (IsFlying()) Move();
  // Standing on its home cell locks the piece; State and Draw then treat it as placed.
  if (IsInPlace()) enabled = 0;
  return 0;
}

int TPuzzleButton::Draw() {
  if (enabled == 0) {
    DrawOnPlace();
  } else if (over == 1) {
    DrawOnOver();
  } else {
    DrawOnOut();
  }
  return 0;
}

int TPuzzleButton::DrawOnOut() {
  DrawImage(image, dim->Left(), dim->Top(), frame);
  SetColor(255, 255, 255);
  DrawOver();
  SetColor(255, 255, 255);
  if (marked == 1) DrawMark();
  return 0;
}

int TPuzzleButton::DrawOnOver() {
  DrawImage(image, dim->Left(), dim->Top(), frame);
  if (over == 1) DrawOver();
  return 0;
}

// The outline is stretched to the piece's size and the scale put back to 1; an outline whose width
// or height is not above zero draws nothing.
void TPuzzleButton::DrawOver() {
  const float w = static_cast<float>(ImageWidth(ramka));
  const float h = static_cast<float>(ImageHeight(ramka));
  if (w <= 0.0f || h <= 0.0f) return;
  SetScale(dim->width / w, dim->height / h);
  DrawImage(ramka, dim->Left(), dim->Top());
  SetScale(1.0f, 1.0f);
}

// Example: a piece 58 pixels wide gets scale 0.5, and the frame starts 3 pixels left of the piece.
void TPuzzleButton::DrawMark() {
  const float sx = dim->width / kMarkLayout;
  const float sy = dim->height / kMarkLayout;
  SetAlpha(1.0f);
  SetScale(sx, sy);
  DrawImage(ramkaOn, dim->Left() - kMarkOverhang * sx, dim->Top() - kMarkOverhang * sy);
  SetScale(1.0f, 1.0f);
}

// A locked piece draws the frame equal to its id, its home fragment, tinted grey 200.
void TPuzzleButton::DrawOnPlace() {
  SetColor(kLockedGrey, kLockedGrey, kLockedGrey);
  DrawImage(image, dim->Left(), dim->Top(), id);
  SetColor(255, 255, 255);
}

// Draws the fragment whose home is the departure cell at that cell in a darker grey, so the place
// a flying piece left shows dimmed.
void TPuzzleButton::DrawShaded() {
  SetColor(kShadedGrey, kShadedGrey, kShadedGrey);
  DrawImage(image, originX + static_cast<float>(col) * dim->width,
            originY + static_cast<float>(row) * dim->height, col + row * gridWidth);
  SetColor(255, 255, 255);
}
