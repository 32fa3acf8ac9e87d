#include "screens/hiscores/hiscores_screen.h"

#include <algorithm>
#include <cmath>

#include "services/data_folders.h"
#include "platform/video/graphics.h"
#include "profiles/profile_manager.h"
#include "platform/process/system.h"
#include "toolkit/dim.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"
#include "toolkit/spark_burst.h"

int32_t offsetX1 = 102;
int32_t offsetX2 = 172;
int32_t offsetX3 = 672;
int32_t offsetY = 100;
int32_t spaceY = 45;

namespace {

// The dialog frame around the table.
constexpr float kFrameX = 102.0f;
constexpr float kFrameY = 121.0f;
constexpr float kFrameWidth = 570.0f;
constexpr float kFrameHeight = 406.0f;
constexpr int32_t kNameColumnDx = 70;  // the name column, right of the frame's left edge
// Its nine pieces by frame position (top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right, centre fill), written with backslashes as the game names them.
const char* const kFramePieces[9] = {
    "gfx\\ramka\\dialog-lg.png",   "gfx\\ramka\\dialog-gora.png", "gfx\\ramka\\dialog-pg.png",
    "gfx\\ramka\\dialog-lewo.png", "gfx\\ramka\\dialog-prawo.png", "gfx\\ramka\\dialog-ld.png",
    "gfx\\ramka\\dialog-dol.png",  "gfx\\ramka\\dialog-pd.png",   "gfx\\ramka\\dialog-srodek.png",
};
const char16_t* const kTitles[3] = {u"quest", u"endless", u"time attack"};
constexpr float kTitleY = 30.0f;
constexpr float kHiscoresCentreX = 400.0f;
// Between a row's name and its score at least this gap; a cut name's drawn dots, their size and
// their height in the line.
constexpr float kNameScoreGap = 28.0f;
constexpr float kCutMarkDot = 4.0f;
constexpr float kCutMarkWidth = 6.0f * kCutMarkDot;
constexpr float kCutMarkDrop = 0.7f;

// The menu font's baseline lies this much higher in its line than the text font's.
constexpr float kMarkDrop = 6.0f;

// A name font without the mark of a letter it cannot draw leaves the mark's place blank: there
// the menu font's mark is drawn, the one the profile list and the greeting show for the same
// letter, standing on the line's baseline in the middle of the blank.
void DrawMissingLetterMarks(const TextPtr& label) {
  const FontPtr font = label && label->font.IsBitmap() ? label->font.bitmap : nullptr;
  const String mark(1, kMissingLetterMark);
  if (!font || !label->dim || label->text.find(kMissingLetterMark) == String::npos) return;
  if (const LetterPtr own = font->GetLetter(mark); own && own->char_ == mark) return;
  const LetterPtr drawn = fonts[0] ? fonts[0]->GetLetter(mark) : nullptr;
  if (!drawn || drawn->char_ != mark || !drawn->dim) return;
  // The pen moves as the label's own drawing moves it.
  int pen = 0;
  for (char16_t c : label->text) {
    const LetterPtr letter = font->GetLetter(String(1, c));
    if (!letter || !letter->dim) continue;
    if (c == kMissingLetterMark) {
      drawn->alpha = label->alpha;
      drawn->dim->scaleX = 1.0f;
      drawn->dim->scaleY = 1.0f;
      drawn->dim->x = label->dim->Left() + static_cast<float>(pen) +
                      std::floor((letter->dim->width - drawn->dim->width) / 2.0f);
      drawn->dim->y = label->dim->Top() + kMarkDrop;
      drawn->Draw();
    }
    pen = static_cast<int>(static_cast<float>(pen) + letter->dim->width);
  }
}

TextPtr Label(const String& text, float x, float y, const FontPtr& font) {
  return CreateText(text, CreateDim(x, y, 0, 0, 0, 1, 1, 0), TextFont(font), 1.0f, 0, 0, 0);
}

}  // namespace

// ---- Rows ------------------------------------------------------------------------------------

HiscoresTextPtr THiscoresText::Create(int32_t place, const String& name, int32_t score,
                                      const FontPtr& placeFont, const FontPtr& nameFont,
                                      int32_t row) {
  auto t = std::make_shared<THiscoresText>();
  t->placeText = FromInt(place);
  t->scoreText = FromInt(score);
  t->lastStep = MilliSecs();
  const float y = static_cast<float>(offsetY + spaceY * row);
  t->placeLabel = Label(u"", static_cast<float>(offsetX1), y, placeFont);
  t->nameLabel = Label(u"", static_cast<float>(offsetX2), y, nameFont);
  // Right-aligned by the whole score, so the growing text ends at the column's edge when done.
  t->scoreLabel = Label(t->scoreText, 0, y, placeFont);
  t->scoreLabel->dim->x = static_cast<float>(offsetX3) - t->scoreLabel->Width();
  t->scoreLabel->text.clear();
  // The name as the font shows it, ending a gap before the score begins: a long one is cut
  // (its end marked with dots where the font has none), so the score always shows.
  const LetterPtr dot = nameFont ? nameFont->GetLetter(u".") : nullptr;
  const float room = t->scoreLabel->dim->x - kNameScoreGap - static_cast<float>(offsetX2) -
                     (dot && dot->char_ == u"." ? 0.0f : kCutMarkWidth);
  t->nameText = ShownName(name, nameFont, std::max(room, 0.0f), &t->nameCut);
  return t;
}

void THiscoresText::Draw() {
  placeLabel->Draw();
  nameLabel->Draw();
  DrawMissingLetterMarks(nameLabel);
  // A cut name in a font without dots: three drawn dots, once the name is written out.
  if (nameCut && nameLabel->text.size() == nameText.size() && nameText.find(u'.') == String::npos) {
    const float baseline = nameLabel->dim->y + nameLabel->Height() * kCutMarkDrop;
    const float x = nameLabel->dim->x + nameLabel->Width() + kCutMarkDot;
    for (int dot = 0; dot < 3; ++dot)
      DrawOval(x + static_cast<float>(dot) * kCutMarkDot * 2.0f, baseline, kCutMarkDot, kCutMarkDot);
  }
  scoreLabel->Draw();
}

int32_t THiscoresText::Update() {
  const int32_t p = static_cast<int32_t>(placeText.size());
  const int32_t n = static_cast<int32_t>(nameText.size());
  const int32_t s = static_cast<int32_t>(scoreText.size());
  if (revealed > p + n + s) return 1;
  const int32_t now = MilliSecs();
  if (ElapsedMs(now, lastStep) > stepInterval) {
    lastStep = now;
    ++revealed;
    if (revealed <= p) {
      placeLabel->text = placeText.substr(0, revealed);
      burstAt(placeLabel, false);
    } else if (revealed <= p + n) {
      nameLabel->text = nameText.substr(0, revealed - p);
      burstAt(nameLabel, false);
    } else if (revealed <= p + n + s) {
      scoreLabel->text = scoreText.substr(0, revealed - p - n);
      burstAt(scoreLabel, true);
    }
  }
  return 0;
}

void THiscoresText::burstAt(const TextPtr& label, bool rising) {
  if (rising) PenSparks(label, -0.3, 0.0);
  else PenSparks(label, 0.0, 0.2);
}

// ---- Screen ----------------------------------------------------------------------------------

THiscoresScreen::THiscoresScreen() : font(fonts[1]) {
  for (int i = 0; i < 3; ++i) {
    titles[i] = Label(kTitles[i], 0, kTitleY, font);
    titles[i]->dim->x = kHiscoresCentreX - titles[i]->Width() / 2.0f;
  }
  frame = CreateImageFrame(CreateDim(kFrameX, kFrameY, kFrameWidth, kFrameHeight), 1, 1.0f, 0);
  for (int position = 0; position < 9; ++position)
    frame->AddImage(FromPath(bundleDir + kFramePieces[position]), position);
  offsetX1 = static_cast<int32_t>(frame->dim->x);
  offsetX2 = static_cast<int32_t>(frame->dim->x) + kNameColumnDx;
  offsetX3 = static_cast<int32_t>(frame->dim->x + frame->dim->width);
}

void THiscoresScreen::Load(const TListPtr<ScorePtr>& scores) {
  rows->Clear();
  activeRow = 0;
  stageStart = MilliSecs();
  if (!scores) return;
  int32_t i = 0;
  for (const ScorePtr& entry : *scores) {
    if (!entry) continue;
    rows->AddLast(THiscoresText::Create(i + 1, entry->name, entry->score, font, font, i));
    ++i;
  }
}

int32_t THiscoresScreen::Update() {
  int32_t last = 0;
  int32_t index = 0;
  for (const HiscoresTextPtr& row : *rows) {
    if (index > activeRow) break;
    last = row->Update();
    ++index;
  }
  if (last == 1) ++activeRow;
  if (ElapsedMs(MilliSecs(), stageStart) > kStageMs) return NextStage();
  return 0;
}

void THiscoresScreen::Draw() {
  if (frame) frame->Draw();
  for (const HiscoresTextPtr& row : *rows) row->Draw();
  if (stage >= kFirstStage && stage <= kLastStage) titles[stage - kFirstStage]->Draw();
}

int32_t THiscoresScreen::NextStage() {
  int32_t wrapped = 0;
  ++stage;
  if (stage > kLastStage) {
    stage = kFirstStage;
    wrapped = 1;
  }
  Load(hiscore ? hiscore->GetScores(stage, kRowsShown) : nullptr);
  return wrapped;
}
