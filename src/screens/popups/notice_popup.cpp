#include "screens/popups/notice_popup.h"

#include <algorithm>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/save_notices.h"
#include "services/sfx.h"
#include "datafiles/tsc_file.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "platform/video/drawing/image_font.h"
#include "screens/popups/popup_manager.h"
#include "screens/scroll_arrows.h"
#include "toolkit/drawing.h"

namespace {

// The panel and its place: the large information panel (400 x 300) in the middle of the screen.
const char16_t kNoticePanel[] = u"gfx/info/panel-large.png";
constexpr float kPanelX = 200.0f;
constexpr float kPanelY = 150.0f;
// The first line and the OK button from the panel's top: higher than a level's popups, so that
// ten lines of the popup font fit above the button.
constexpr float kTextTop = 34.0f;
constexpr float kButtonTop = 244.0f;
// The interface sound of an information popup opening.
constexpr int32_t kNoticeShowSound = 3;
constexpr int kSceneWidth = 800;
constexpr int kSceneHeight = 600;

// The scroll arrows beside the text, right of the widest line, and their size.
constexpr float kNoticeArrowsX = kPanelX + 372.0f;
constexpr float kNoticeArrowScale = 0.5f;
constexpr float kNoticeArrowInset = 10.0f;

String Joined(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += (text.empty() ? u"" : u"\n") + line;
  return text;
}

// More characters than a line of the panel holds.
constexpr size_t kLongestPiece = 200;

bool Fits(const String& text, int32_t width) { return TextWidth(text) <= width; }

// The longest start of `word` that fits, cut after its last "/" when there is one (a path reads
// best broken there); one character at least.
size_t FittingStart(const String& word, int32_t width) {
  size_t fit = 1;
  while (fit < word.size() && Fits(word.substr(0, fit + 1), width)) ++fit;
  if (fit < word.size()) {
    const size_t slash = word.rfind(u'/', fit - 1);
    if (slash != String::npos && slash > 0) fit = slash;
  }
  return fit;
}

// One line broken to the width: at spaces, and a word wider than the width on its own in
// pieces.
void WrapLine(const String& line, int32_t width, std::vector<String>& out) {
  if (Fits(line, width)) {
    out.push_back(line);
    return;
  }
  String current;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(u' ', at);
    if (end == String::npos) end = line.size();
    String word = line.substr(at, end - at);
    at = end + 1;
    const String joined = current.empty() ? word : current + u" " + word;
    if (Fits(joined, width)) {
      current = joined;
      continue;
    }
    if (!current.empty()) out.push_back(current);
    current.clear();
    size_t from = 0;
    while (word.size() - from > kLongestPiece || !Fits(word.substr(from), width)) {
      const size_t cut = FittingStart(word.substr(from, kLongestPiece), width);
      out.push_back(word.substr(from, cut));
      from += cut;
    }
    current = word.substr(from);
  }
  if (!current.empty()) out.push_back(current);
}

}  // namespace

std::vector<String> NoticeText(const std::vector<std::vector<String>>& notices, int32_t width) {
  std::vector<String> text;
  for (const std::vector<String>& notice : notices) {
    if (!text.empty()) text.push_back(u"");
    for (const String& line : notice) WrapLine(line, width, text);
  }
  return text;
}

PopupPtr CreateNoticePopup(const std::vector<String>& lines) {
  const size_t count = std::min(lines.size(), static_cast<size_t>(TPopup::kMaxLines));
  TSCFilePtr tsc = CreateTSCFile();
  const String group = u"Notice";
  const TSCGroupPtr made = CreateTSCGroup(tsc, u"", group);
  SetTSCStringKey(tsc, group, u"Image", FromPath(bundleDir) + kNoticePanel, 0);
  SetTSCNumberKey(tsc, group, u"X", kPanelX, 0);
  SetTSCNumberKey(tsc, group, u"Y", kPanelY, 0);
  // Every key a popup reads, so that none is reported missing: no event, no icon.
  SetTSCStringKey(tsc, group, u"Event", u"", 0);
  SetTSCNumberKey(tsc, group, u"Condition", 0.0f, 0);
  SetTSCNumberKey(tsc, group, u"Spell", 0.0f, 0);
  SetTSCNumberKey(tsc, group, u"TextY", kTextTop, 0);
  SetTSCNumberKey(tsc, group, u"ButtonY", kButtonTop, 0);
  SetTSCNumberKey(tsc, group, u"Lines", static_cast<float>(count), 0);
  for (size_t n = 0; n < count; ++n)
    SetTSCStringKey(tsc, group, u"Line" + FromInt(static_cast<int32_t>(n + 1)), lines[n], 0);
  return TPopup::Create(tsc, made);
}

void NotifyNotices(const std::vector<std::vector<String>>& notices) {
  std::vector<String> all;
  for (const std::vector<String>& lines : notices) {
    if (!all.empty()) all.push_back(u"");
    all.insert(all.end(), lines.begin(), lines.end());
  }
  if (!all.empty()) Notify(Joined(all), false);
}

void NotifyWaitingNotices() { NotifyNotices(TakeNotices()); }

void ShowWaitingNotices() {
  if (!NoticesWaiting()) return;
  if (!popupManager || !popupManager->okButton || !popupManager->font) {
    NotifyWaitingNotices();
    return;
  }
  // The scene stays as the screen left it: the back buffer keeps its last picture.
  ImagePtr scene = CreateImage(kSceneWidth, kSceneHeight);
  GrabImage(scene, 0, 0);
  const ImageFontPtr fontBefore = GetImageFont();
  SetImageFont(popupManager->font);
  const std::vector<std::vector<String>> notices = TakeNotices();
  std::vector<String> text = NoticeText(notices, kNoticeTextWidth);
  // Broken narrower, the text still scrolls: it has only more lines.
  if (text.size() > static_cast<size_t>(kNoticeShownLines))
    text = NoticeText(notices, kNoticeScrolledTextWidth);
  const int32_t count = static_cast<int32_t>(text.size());
  const int32_t shown = std::min(count, kNoticeShownLines);
  PopupPtr popup = CreateNoticePopup(std::vector<String>(text.begin(), text.begin() + shown));
  const float lineHeight = static_cast<float>(TextHeight(u"M"));
  const float top = kPanelY + kTextTop;
  ScrollArrowsPtr arrows =
      TScrollArrows::Create(kNoticeArrowsX, top + kNoticeArrowInset,
                            top + lineHeight * static_cast<float>(kNoticeShownLines) - kNoticeArrowInset,
                            kNoticeArrowScale);
  int32_t first = 0;
  if (globalSnd) globalSnd->play(kNoticeShowSound);
  for (;;) {
    if (AppTerminate()) End();
    if (mouse) mouse->fetchState();
    if (count > shown && mouse) {
      first = arrows->Scroll(first, count, shown, mouse->hit1, mouse->x, mouse->y);
      for (int32_t i = 0; i < shown; ++i)
        popup->lines[static_cast<size_t>(i)] = text[static_cast<size_t>(first + i)];
    }
    ClearAndDraw(scene);
    SetImageFont(popupManager->font);
    if (popup->Update(popupManager->okButton) == 1) break;
    arrows->Draw(first, count, shown, popup->alpha);
    SetAlpha(1.0f);
    if (mouse) mouse->Draw();
    PollSystem();
    Flip(-1);
  }
  // The screen below draws its next frame over the scene as it was.
  SetAlpha(1.0f);
  DrawImage(scene, 0, 0);
  SetImageFont(fontBefore);
  if (mouse) mouse->hit1 = 0;
  // The keys pressed on the notice were its own: the screen below would take an Escape or P
  // pressed to close it as its own (a level told of a file over its first frame would pause).
  DropKeyPresses();
}
