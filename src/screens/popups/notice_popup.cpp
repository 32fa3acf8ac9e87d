#include "screens/popups/notice_popup.h"

#include <algorithm>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/save_notices.h"
#include "services/sfx.h"
#include "datafiles/tsc_file.h"
#include "platform/graphics.h"
#include "platform/image_font.h"
#include "platform/input.h"
#include "platform/system.h"
#include "screens/popups/popup_manager.h"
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
constexpr int32_t kInfoShowSound = 3;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

String Joined(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += (text.empty() ? u"" : u"\n") + line;
  return text;
}

}  // namespace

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

void NotifyWaitingNotices() {
  for (const std::vector<String>& lines : TakeNotices()) Notify(Joined(lines), false);
}

void ShowWaitingNotices() {
  if (!NoticesWaiting()) return;
  if (!popupManager || !popupManager->okButton || !popupManager->font) {
    NotifyWaitingNotices();
    return;
  }
  // The scene stays as the screen left it: the back buffer keeps its last picture.
  ImagePtr scene = CreateImage(kScreenWidth, kScreenHeight);
  GrabImage(scene, 0, 0);
  const ImageFontPtr fontBefore = GetImageFont();
  for (const std::vector<String>& lines : TakeNotices()) {
    PopupPtr popup = CreateNoticePopup(lines);
    if (globalSnd) globalSnd->play(kInfoShowSound);
    for (;;) {
      if (AppTerminate()) End();
      if (mouse) mouse->fetchState();
      ClearAndDraw(scene);
      SetImageFont(popupManager->font);
      if (popup->Update(popupManager->okButton) == 1) break;
      SetAlpha(1.0f);
      if (mouse) mouse->Draw();
      PollSystem();
      Flip(-1);
    }
  }
  // The screen below draws its next frame over the scene as it was.
  SetAlpha(1.0f);
  DrawImage(scene, 0, 0);
  SetImageFont(fontBefore);
  if (mouse) mouse->hit1 = 0;
}
