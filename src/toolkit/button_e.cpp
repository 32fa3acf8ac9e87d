/*
 * Implements the second button family, whose buttons carry their own float rectangle and test the
 * pointer against it directly. State updates the over flag and answers the id while the left
 * button is held. Draw then picks the over or out look from that flag, and captioned types draw
 * their text afterwards, centred on the rectangle. Strip buttons track hover in both directions,
 * while image buttons set over only on a press inside and never clear it themselves. The factories
 * load or share the picture and size the rectangle from it before placing it, since centring needs
 * the size.
 */
#include "toolkit/button_e.h"

#include "platform/input/input.h"
#include "platform/process/system.h"

namespace {

constexpr float kEnlarge = 0.15f;

void DrawCaption(const TButtonE& b, const String& label, const ImageFontPtr& font, float offsetX,
                 float offsetY) {
  // The font is set before the caption is measured and drawn.
  SetImageFont(font);
  // Centres the caption on the rectangle, then shifts it by the offsets.
  const float captionX =
      (b.x + b.width / 2.0f) - static_cast<float>(TextWidth(label) / 2) + offsetX;
  const float captionY =
      (b.y + b.height / 2.0f) - static_cast<float>(TextHeight(label) / 2) + offsetY;
  DrawText(label, captionX, captionY);
}

// The over look while the pointer is over the button (or the look is latched), the out look
// otherwise; an invisible button draws nothing.
template <class Button>
int DrawOverOrOut(Button& b) {
  // Shared by both families' Draw; the template calls each type's own DrawOnOver and DrawOnOut.
  if (b.visible == 0) return 0;
  if (b.over != 0) {
    b.DrawOnOver();
  } else {
    b.DrawOnOut();
  }
  return 0;
}

void Place(TButtonE& b, float x, float y, int handleMode) {
  // Placement needs the size. With mode 1, a 40 x 20 button at (100, 50) gets its corner at (80,
  // 40). Other modes leave x and y at their defaults of 0.
  if (handleMode == 0) {
    b.x = x;
    b.y = y;
  } else if (handleMode == 1) {
    b.x = x - b.width / 2.0f;
    b.y = y - b.height / 2.0f;
  }
}

void CannotLoad(const String& path) { Notify(u"Can't load image: " + path); }
void InvalidSource() { Notify(u"Invalid object type"); }

}  // namespace

// ---- TButtonE --------------------------------------------------------------------------------

bool TButtonE::PointerInside() const {
  const float mx = static_cast<float>(MouseX());
  const float my = static_cast<float>(MouseY());
  // Strict comparisons: a pointer on an edge counts as outside, and a rectangle of width or height
  // 0 never contains it.
  return x < mx && mx < x + width && y < my && my < y + height;
}

// ---- TAnimButtonE ----------------------------------------------------------------------------

int TAnimButtonE::State() {
  if (enabled == 0 || visible == 0) return 0;
  if (PointerInside()) {
    if (over == 0) OnOver();
    over = 1;
    // Held, not pressed: the id is answered on every frame the button stays down inside.
    if (MouseDown(1)) {
      OnClick();
      return id;
    }
    return 0;
  }
  if (over != 0) OnOut();
  over = 0;
  return 0;
}

int TAnimButtonE::Draw() { return DrawOverOrOut(*this); }

int TAnimButtonE::DrawOnOver() {
  DrawImage(image, x, y, overFrame);
  return 0;
}

int TAnimButtonE::DrawOnOut() {
  DrawImage(image, x, y, outFrame);
  return 0;
}

int TTextAnimButtonE::Draw() {
  if (visible == 0) return 0;
  TAnimButtonE::Draw();
  DrawCaption(*this, label, font, labelOffsetX, labelOffsetY);
  return 0;
}

// ---- TImageButtonA ---------------------------------------------------------------------------

int TImageButtonA::State() {
  if (enabled == 0 || visible == 0) return 0;
  // Nothing changes unless the left button is held inside. Over is set to 1 here, and no path in
  // this type sets it back to 0.
  if (!MouseDown(1)) return 0;
  if (!PointerInside()) return 0;  // the latched look stays
  if (over == 0) OnOver();
  over = 1;
  OnClick();
  return id;
}

int TImageButtonA::Draw() { return DrawOverOrOut(*this); }

int TImageButtonA::DrawOnOut() {
  DrawImage(image, x, y, 0);
  return 0;
}

int TImageButtonA::DrawOnOver() {
  // Unknown styles draw nothing while the over look is latched.
  switch (overStyle) {
    case 0:
      DrawGlowed();
      break;
    case 1:
      DrawEnlarged();
      break;
    case 2:
      DrawDarkned();
      break;
    default:
      break;
  }
  return 0;
}

int TImageButtonA::DrawGlowed() {
  SetColor(100, 255, 200);
  DrawImage(image, x, y, 0);
  SetColor(255, 255, 255);
  return 0;
}

int TImageButtonA::DrawDarkned() {
  SetColor(200, 200, 200);
  DrawImage(image, x, y, 0);
  SetColor(255, 255, 255);
  return 0;
}

int TImageButtonA::DrawEnlarged() {
  // Worked out in double precision from the single-precision factor, then cut to whole pixels.
  const double e = kEnlarge;
  // Shifts the corner up and left by half the 15 percent growth, and the cast truncates toward
  // zero. For example, x 100 and width 80 give 100 - 6.0000002, which is cut to 93.
  const int left = static_cast<int>(static_cast<double>(x) - static_cast<double>(width) * e / 2.0);
  const int top = static_cast<int>(static_cast<double>(y) - static_cast<double>(height) * e / 2.0);
  SetScale(1.0f + kEnlarge, 1.0f + kEnlarge);
  DrawImage(image, static_cast<float>(left), static_cast<float>(top), 0);
  SetScale(1.0f, 1.0f);
  return 0;
}

int TTextImageButtonA::Draw() {
  // Checked here too, because otherwise the caption would still be drawn for a hidden button.
  if (visible == 0) return 0;
  // The image is drawn first so that the caption sits on top.
  TImageButtonA::Draw();
  DrawCaption(*this, label, font, labelOffsetX, labelOffsetY);
  return 0;
}

// ---- Factories -------------------------------------------------------------------------------

TextAnimButtonEPtr CreateTextAnimButtonE(const ImageSource& source, float x, float y, int id,
                                         const String& label, const ImageFontPtr& font,
                                         int handleMode, float labelOffsetY, float labelOffsetX) {
  auto b = std::make_shared<TTextAnimButtonE>();
  b->id = id;
  b->label = label;
  b->font = font;
  b->labelOffsetX = labelOffsetX;
  b->labelOffsetY = labelOffsetY;
  // A path gives a two-frame strip, so the width is half the pixmap's. A load failure is reported
  // through Notify, and construction carries on.
  if (source.kind() == ImageSource::PATH && !source.path().empty()) {
    PixmapPtr strip = LoadPixmap(ToPath(source.path()));
    if (!strip) CannotLoad(source.path());
    const int frameWidth = PixmapWidth(strip) / 2;
    const int frameHeight = PixmapHeight(strip);
    b->width = static_cast<float>(frameWidth);
    b->height = static_cast<float>(frameHeight);
    if (strip) b->image = LoadAnimImage(strip, frameWidth, frameHeight, 0, 2, DEFAULT_IMAGE_FLAGS);
  } else if (source.kind() == ImageSource::IMAGE && source.image()) {
    b->image = source.image();
    b->width = static_cast<float>(ImageWidth(b->image));
    b->height = static_cast<float>(ImageHeight(b->image));
  } else {
    // Any other source reports an error and leaves the button without an image and with size 0.
    InvalidSource();
  }
  // Placed last, because handle mode 1 needs the width and height set above.
  Place(*b, x, y, handleMode);
  return b;
}

TextImageButtonAPtr CreateTextImageButtonA(const ImageSource& source, float x, float y, int id,
                                           const String& label, const ImageFontPtr& font,
                                           int overStyle, int handleMode, float labelOffsetX,
                                           float labelOffsetY) {
  auto b = std::make_shared<TTextImageButtonA>();
  b->overStyle = overStyle;
  b->id = id;
  b->label = label;
  b->font = font;
  b->labelOffsetX = labelOffsetX;
  b->labelOffsetY = labelOffsetY;
  if (source.kind() == ImageSource::PATH && !source.path().empty()) {
    b->image = LoadImage(source.path(), DEFAULT_IMAGE_FLAGS);
    if (!b->image) CannotLoad(source.path());
  } else if (source.kind() == ImageSource::IMAGE && source.image()) {
    b->image = source.image();
  } else {
    InvalidSource();
  }
  // The size is read from the image whichever branch ran, and placement follows it for the same
  // reason.
  b->width = static_cast<float>(ImageWidth(b->image));
  b->height = static_cast<float>(ImageHeight(b->image));
  Place(*b, x, y, handleMode);
  return b;
}
