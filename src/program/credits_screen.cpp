// The title's credits screen: the title picture dissolves into the credits background, sixteen
// pages are written out one after another, five seconds each, and the background dissolves back
// into the title while the menu fades in. A left click, Enter or Space cuts the pages short.
#include <vector>

#include "services/mouse.h"
#include "platform/process/system.h"
#include "program/credits_page.h"
#include "program/title_screen.h"

namespace {

constexpr int32_t kPageWrittenMs = 4000;  // drawn at alpha 1 up to here
constexpr int32_t kPageFadeMs = 500;      // then fading to 0
constexpr int32_t kPageMs = 5000;         // the next page after more than this

constexpr const char16_t* kTeam = u"The Mirethorn team";

}  // namespace

float CreditsPageAlpha(int32_t t) {
  if (t <= kPageWrittenMs) return 1.0f;
  if (t <= kPageWrittenMs + kPageFadeMs)
    return 1.0f - static_cast<float>(t - kPageWrittenMs) / static_cast<float>(kPageFadeMs);
  return -1.0f;
}

void ShowCreditsPageAt(TCreditsPage& page, int32_t t) {
  const float pageAlpha = CreditsPageAlpha(t);
  if (pageAlpha >= 0.0f) page.Update(pageAlpha);
}

bool CreditsPageOver(int32_t t) { return t > kPageMs; }

// A page is written one character every second frame and must stand whole before it fades at
// 4 s: its lines' characters, and one more for each line after the title, come to 120 at most.
// A licence too long for its page runs on to the next line, as the fonts' licence does on the
// design page.
const std::vector<CreditsPageText>& CreditsTable() {
  static const std::vector<CreditsPageText> table = {
      {u"Created by", {kTeam}},
      {u"Team leader", {kTeam}},
      {u"Programming",
       {kTeam, u"SDL2 under the zlib licence", u"FreeType under the FreeType licence"}},
      {u"Graphics",
       {kTeam, u"Cairo under the LGPL 2.1 or MPL 1.1",
        u"libjpeg-turbo under the IJG, BSD and zlib licences"}},
      {u"Music", {kTeam, u"libvorbis and libogg under the BSD 3-clause licence"}},
      {u"Design",
       {kTeam, u"Blankenburg, Gotico-Antiqua, Cardo", u"and Junicode fonts under the OFL 1.1"}},
      {u"Director of production", {kTeam}},
      {u"Associate producer", {kTeam}},
      {u"Story", {kTeam}},
      {u"QA supervisor", {kTeam}},
      {u"QA team",
       {kTeam, u"GoogleTest under the BSD 3-clause licence",
        u"libFuzzer under Apache 2.0 with LLVM exceptions"}},
      {u"Director of digital sales", {kTeam}},
      {u"Director of digital distribution", {kTeam}},
      {u"Business development manager", {kTeam}},
      {u"Special thanks to",
       {u"libpng under the libpng licence", u"DejaVu fonts under the", u"Bitstream Vera licence"}},
      {u"Special thanks to",
       {u"zlib under the zlib licence", u"eSpeak NG under the", u"GPL 3 or later",
        u"and beta testers"}},
  };
  return table;
}

std::vector<CreditsPagePtr> MakeCreditsPages() {
  std::vector<CreditsPagePtr> pages;
  const FontPtr font = CreateCreditsFont();
  for (const CreditsPageText& text : CreditsTable()) {
    CreditsPagePtr page = std::make_shared<TCreditsPage>();
    page->font = font;
    page->AddTitle(text.title);
    for (const char16_t* field : text.fields) page->AddField(field);
    page->Prepare();
    pages.push_back(page);
  }
  return pages;
}

int32_t TTitleScreen::showCredits() {
  const std::vector<CreditsPagePtr> pages = MakeCreditsPages();
  alpha = 0.0f;
  crossFade(titleImage, nullptr, creditsImage, nullptr, false, false);
  size_t shown = 0;
  int32_t pageStart = MilliSecs();
  while (terminateRequested == 0 && choice == kNoChoice) {
    beginDisplayFrame(creditsImage);
    ShowCreditsPageAt(*pages[shown], ElapsedMs(MilliSecs(), pageStart));
    showDisplayFrame();
    if (CreditsPageOver(ElapsedMs(MilliSecs(), pageStart))) {
      ++shown;
      // The end of the last page leaves the screen, over a close request of the same frame.
      if (shown >= pages.size()) choice = kLeaveScreen;
      pageStart = MilliSecs();
    }
    updateMusic();
  }
  leaveDisplay();
  crossFade(creditsImage, nullptr, titleImage, nullptr, false, true);
  mouse->fetchState();
  return 0;
}
