/*
 * Implements the main button family declared in the header. Poll does the hover bookkeeping for
 * every type: it answers the button's id on the frame its click test passes while the pointer is
 * inside. Each Draw then picks a look from the over flag that the last State call left. Looks
 * change the shared drawing colour or scale, draw, and set them back to white and 1.0 so that
 * later drawing is unaffected. The Create functions build a button around the caller's rectangle
 * and size it to the loaded picture; for captioned types they also anchor the caption on the
 * button's centre once.
 */
#include "toolkit/button.h"

#include "services/mouse.h"
#include "platform/input/input.h"

namespace {

// Fixed enlargement of the non-animated looks (15 percent). Image buttons use 1.14 instead, which
// is also the cap of the animated growth.
constexpr float kEnlarged = 1.15f;
constexpr float kImageEnlarged = 1.14f;
// Per-frame steps of an animated image button's scale. From 1.0 it reaches the cap in six frames
// (1.025, 1.05, ... 1.125, then 1.15 cut to 1.14), and it shrinks back in steps of 0.02.
constexpr float kGrowStep = 0.025f;
constexpr float kShrinkStep = 0.02f;

// Two click tests: a held left button counts on every frame, while the mouse state's hit counts
// once per press. A null mouse state never clicks.
bool LeftButtonHeld() { return MouseDown(1) != 0; }
bool LeftButtonHitThisFrame() { return mouse && mouse->hit1 != 0; }

// Keeps the rectangle's scale in step with the drawing scale; a null rectangle is skipped.
void SetDimScale(const DimPtr& dim, float s) {
  if (!dim) return;
  dim->scaleX = s;
  dim->scaleY = s;
}

}  // namespace

// ---- TButton ---------------------------------------------------------------------------------

int TButton::OnOut() {
  // Leaving the button drops an unread click, so isClicked reports only a click that the pointer
  // has not left since.
  clicked = 0;
  return 0;
}

int TButton::OnClick() {
  clicked = 1;
  return 0;
}

// Reads and clears the latch, so a second call without a new click answers 0.
int TButton::isClicked() {
  if (clicked) {
    clicked = 0;
    return 1;
  }
  return 0;
}

int TButton::setState(int enabledFlag, int visibleFlag) {
  enabled = enabledFlag;
  visible = visibleFlag;
  return 0;
}

int TButton::Poll(bool (*click)()) {
  // A disabled or hidden button answers 0 and keeps its over flag as it was, so OnOut is not
  // called while it is off.
  if (enabled == 0 || visible == 0) return 0;
  const bool inside =
      dim && dim->InXY(static_cast<float>(MouseX()), static_cast<float>(MouseY())) != 0;
  if (inside) {
    // OnOver fires only on the frame the pointer enters, before over is set.
    if (over == 0) OnOver();
    over = 1;
    // The click test is asked only inside. A true result latches clicked and answers id, e.g. 7
    // for a button created with id 7.
    if (click()) {
      OnClick();
      return id;
    }
    return 0;
  }
  // OnOut fires once on leaving; after that, over stays 0.
  if (over == 1) OnOut();
  over = 0;
  return 0;
}

void TButton::DrawPicture(int frame) {
  // Skips a missing rectangle or picture, and any frame outside 0 .. ImageFrames - 1.
  if (!dim || !HasPicture(image) || frame < 0 || frame >= ImageFrames(image)) return;
  DrawImage(image, dim->Left(), dim->Top(), frame);
}

// ---- TAnimButton -----------------------------------------------------------------------------

int TAnimButton::State() { return Poll(LeftButtonHeld); }

int TAnimButton::Draw() {
  if (visible == 0) return 0;
  // Reads the over flag from the last State call, so State should run before Draw each frame for
  // the look to match the pointer.
  if (over == 1) DrawOnOver();
  else DrawOnOut();
  return 0;
}

int TAnimButton::DrawOnOver() {
  // overStyle picks the hovered look; unknown values fall back to the plain over frame.
  switch (overStyle) {
    case 0: return DrawGlowed();
    case 1: return DrawEnlarged();
    case 2: return DrawDarkned();
    default: return DrawNormal();
  }
}

int TAnimButton::DrawNormal() {
  DrawPicture(overFrame);
  return 0;
}

int TAnimButton::DrawGlowed() {
  // The tint stays in force for all later drawing, hence the white reset right after.
  SetColor(100, 255, 200);
  DrawPicture(overFrame);
  SetColor(255, 255, 255);
  return 0;
}

int TAnimButton::DrawEnlarged() {
  // Both the drawing scale and the rectangle's scale are 1.15 while DrawPicture reads Left and
  // Top; both then go back to 1.0.
  SetScale(kEnlarged, kEnlarged);
  SetDimScale(dim, kEnlarged);
  DrawPicture(overFrame);
  SetScale(1.0f, 1.0f);
  SetDimScale(dim, 1.0f);
  return 0;
}

int TAnimButton::DrawDarkned() {
  SetColor(200, 200, 200);
  DrawPicture(overFrame);
  SetColor(255, 255, 255);
  return 0;
}

int TAnimButton::DrawOnOut() {
  DrawPicture(outFrame);
  return 0;
}

// ---- TTextAnimButton -------------------------------------------------------------------------

void TTextAnimButton::DrawLabel() {
  if (!label) return;
  // The caption takes the button's alpha each time it is drawn. The captioned factory leaves that
  // at the default 1.0.
  label->alpha = extraValue;
  label->Draw();
}

int TTextAnimButton::DrawNormal() {
  DrawPicture(overFrame);
  DrawLabel();
  return 0;
}

int TTextAnimButton::DrawGlowed() {
  SetColor(100, 255, 200);
  DrawPicture(overFrame);
  DrawLabel();
  SetColor(255, 255, 255);
  return 0;
}

int TTextAnimButton::DrawEnlarged() {
  // The caption's rectangle keeps 1.15 until after DrawLabel, while the drawing scale is already
  // back at 1.0 when the caption itself draws.
  if (label) SetDimScale(label->dim, kEnlarged);
  SetScale(kEnlarged, kEnlarged);
  SetDimScale(dim, kEnlarged);
  DrawPicture(overFrame);
  SetScale(1.0f, 1.0f);
  SetDimScale(dim, 1.0f);
  DrawLabel();
  if (label) SetDimScale(label->dim, 1.0f);
  return 0;
}

int TTextAnimButton::DrawDarkned() {
  SetColor(200, 200, 200);
  DrawPicture(overFrame);
  DrawLabel();
  SetColor(255, 255, 255);
  return 0;
}

int TTextAnimButton::DrawOnOut() {
  DrawPicture(outFrame);
  DrawLabel();
  return 0;
}

// ---- TImageButton ----------------------------------------------------------------------------

int TImageButton::State() { return Poll(LeftButtonHitThisFrame); }

int TImageButton::Draw() {
  if (visible == 0) return 0;
  // A value of -1 leaves the alpha already in force. Any other value applies for this draw, and
  // the alpha is then reset to 1.0 rather than to what it was before.
  if (extraValue != -1.0f) SetAlpha(extraValue);
  if (over == 1) DrawOnOver();
  else DrawOnOut();
  if (extraValue != -1.0f) SetAlpha(1.0f);
  return 0;
}

int TImageButton::setView(int handleMode, int animatedFlag, const ImagePtr& glow) {
  // A null rectangle keeps no handle mode; the animation flag and the glow image are set
  // regardless.
  if (dim) dim->handleMode = handleMode;
  animated = animatedFlag;
  glowImage = glow;
  return 0;
}

int TImageButton::DrawOnOver() {
  switch (overStyle) {
    case 0: return DrawGlowed();
    case 1: return DrawEnlarged();
    case 2: return DrawDarkned();
    default: return 0;  // nothing drawn while hovered
  }
}

int TImageButton::DrawOnOut() {
  // A static button is drawn at scale 1 whenever it is not hovered.
  if (animated == 0) {
    DrawPicture(0);
    return 0;
  }
  SetScale(scale, scale);
  SetDimScale(dim, scale);
  DrawPicture(0);
  SetScale(1.0f, 1.0f);
  SetDimScale(dim, 1.0f);
  // An animated button shrinks by one 0.02 step per un-hovered frame after drawing, clamped at
  // 1.0. From 1.14 this takes about seven frames.
  if (scale > 1.0f) {
    scale -= kShrinkStep;
    if (scale < 1.0f) scale = 1.0f;
  }
  return 0;
}

int TImageButton::DrawGlowed() {
  SetColor(100, 255, 200);
  DrawPicture(0);
  SetColor(255, 255, 255);
  return 0;
}

int TImageButton::DrawEnlarged() {
  // The glow fades in with the growth: alpha 0.25 * (scale - 1) / 0.14 gives 0 at scale 1.0 and
  // 0.25 at the 1.14 cap. The previous alpha is restored afterwards.
  if (glowImage) {
    const float previous = GetAlpha();
    SetAlpha(0.25f * (scale - 1.0f) / 0.14f);
    SetScale(1.0f, 0.7f);
    // The glow is drawn at the rectangle's x and y, not at Left and Top, squashed to 70 percent of
    // its height.
    if (dim && HasPicture(glowImage)) DrawImage(glowImage, dim->x, dim->y, 0);
    SetAlpha(previous);
  }
  if (animated == 1) {
    // Grows by 0.025 per hovered frame up to 1.14, so leaving and re-entering resumes from the
    // scale already reached.
    scale += kGrowStep;
    if (scale > kImageEnlarged) scale = kImageEnlarged;
    SetScale(scale, scale);
    SetDimScale(dim, scale);
  } else if (animated == 0) {
    // A static button jumps straight to 1.14.
    SetScale(kImageEnlarged, kImageEnlarged);
    SetDimScale(dim, kImageEnlarged);
  }
  DrawPicture(0);
  SetScale(1.0f, 1.0f);
  SetDimScale(dim, 1.0f);
  return 0;
}

int TImageButton::DrawDarkned() {
  SetColor(200, 200, 200);
  DrawPicture(0);
  SetColor(255, 255, 255);
  return 0;
}

// ---- TTextImageButton ------------------------------------------------------------------------

void TTextImageButton::DrawLabel() {
  if (!label) return;
  label->alpha = extraValue;
  label->Draw();
}

int TTextImageButton::DrawOnOut() {
  DrawPicture(0);
  DrawLabel();
  return 0;
}

int TTextImageButton::DrawGlowed() {
  SetColor(100, 255, 200);
  DrawPicture(0);
  DrawLabel();
  SetColor(255, 255, 255);
  return 0;
}

int TTextImageButton::DrawEnlarged() {
  if (label) SetDimScale(label->dim, kEnlarged);
  SetScale(kEnlarged, kEnlarged);
  SetDimScale(dim, kEnlarged);
  DrawPicture(0);
  SetScale(1.0f, 1.0f);
  SetDimScale(dim, 1.0f);
  DrawLabel();
  if (label) SetDimScale(label->dim, 1.0f);
  return 0;
}

int TTextImageButton::DrawDarkned() {
  SetColor(200, 200, 200);
  DrawPicture(0);
  DrawLabel();
  SetColor(255, 255, 255);
  return 0;
}

// ---- Factories -------------------------------------------------------------------------------

namespace {

// Cuts `frames` cells side by side from the pixmap and sizes the rectangle to one cell. A
// picture that did not load leaves no image and a rectangle of 0 x 0.
ImagePtr CutFrames(const ImageSource& source, const DimPtr& dim, int frames) {
  PixmapPtr pixmap = FLoadPixmap(source);
  // Integer division: a 300-pixel strip cut into 2 frames gives 150-pixel cells. Zero or negative
  // frames give width 0 and no image.
  const int width = (pixmap && frames > 0) ? PixmapWidth(pixmap) / frames : 0;
  const int height = pixmap ? PixmapHeight(pixmap) : 0;
  if (dim) {
    dim->width = static_cast<float>(width);
    dim->height = static_cast<float>(height);
  }
  // Returning null leaves the button without a picture, so DrawPicture draws nothing for it.
  if (width <= 0 || height <= 0) return nullptr;
  return LoadAnimImage(pixmap, width, height, 0, frames, DEFAULT_IMAGE_FLAGS);
}

void SizeToImage(const DimPtr& dim, const ImagePtr& image) {
  if (!dim) return;
  dim->width = static_cast<float>(ImageWidth(image));
  dim->height = static_cast<float>(ImageHeight(image));
}

// Anchors the caption's rectangle on the button's centre, shifted by the offsets, and sizes it
// to the caption. Done once, with the button's handle mode of that moment.
void PlaceLabel(const TextPtr& label, const DimPtr& dim, float offsetX, float offsetY) {
  if (!label || !label->dim || !dim) return;
  label->dim->offsetX = offsetX;
  label->dim->offsetY = offsetY;
  label->dim->x = dim->Left() + dim->width / 2.0f;
  label->dim->y = dim->Top() + dim->height / 2.0f;
  label->dim->width = label->Width();
  label->dim->height = label->Height();
}

}  // namespace

AnimButtonPtr CreateAnimButton(const ImageSource& source, const DimPtr& dim, int id, int frames,
                               int overFrame, int outFrame, float value, int overStyle) {
  auto b = std::make_shared<TAnimButton>();
  b->id = id;
  b->overFrame = overFrame;
  b->outFrame = outFrame;
  b->frameCount = frames;
  b->dim = dim;
  // The value becomes the button's alpha.
  b->extraValue = value;
  b->overStyle = overStyle;
  // Cutting the strip also writes one cell's size into the shared rectangle.
  b->image = CutFrames(source, dim, frames);
  return b;
}

TextAnimButtonPtr CreateTextAnimButton(const ImageSource& source, const DimPtr& dim, int id,
                                       const TextPtr& label, float labelOffsetX,
                                       float labelOffsetY, int overStyle) {
  auto b = std::make_shared<TTextAnimButton>();
  b->id = id;
  b->dim = dim;
  b->overStyle = overStyle;
  // Captioned strip buttons always have two frames; the over frame 1 and out frame 0 come from the
  // defaults.
  b->image = CutFrames(source, dim, 2);
  b->label = label;
  // The caption is placed after the strip has sized the rectangle, because the placement uses the
  // rectangle's width and height.
  PlaceLabel(label, dim, labelOffsetX, labelOffsetY);
  return b;
}

ImageButtonPtr CreateImageButton(const ImageSource& source, const DimPtr& dim, int id, float alpha,
                                 int overStyle) {
  auto b = std::make_shared<TImageButton>();
  b->overStyle = overStyle;
  b->id = id;
  b->dim = dim;
  b->image = FLoadImage(source);
  // The rectangle takes the whole image's size. An alpha of -1 makes Draw keep the alpha already
  // in force.
  SizeToImage(dim, b->image);
  b->extraValue = alpha;
  return b;
}

TextImageButtonPtr CreateTextImageButton(const ImageSource& source, const DimPtr& dim, int id,
                                         const TextPtr& label, int overStyle, float labelOffsetX,
                                         float labelOffsetY) {
  auto b = std::make_shared<TTextImageButton>();
  b->dim = dim;
  b->overStyle = overStyle;
  b->id = id;
  b->image = FLoadImage(source);
  SizeToImage(dim, b->image);
  b->label = label;
  // Placed after SizeToImage so that the centre is taken from the image's size.
  PlaceLabel(label, dim, labelOffsetX, labelOffsetY);
  return b;
}
