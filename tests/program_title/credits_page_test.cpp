// The credits lines and pages on the virtual clock: one character per step strictly after 20 ms
// with seven sparks, the fixed left edge, the page layout, and the credits' own texts in their
// own font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "program/credits_page.h"
#include "program_title/title_fixtures.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"
#include "toolkit/text.h"

namespace {

constexpr int kFadeInFrames = 51;  // the credits screen's fade-in, after it has built the pages

class CreditsPage : public testing::Test {
 protected:
  void SetUp() override {
    title_test::MakeSingletons();
    title_test::LoadTitleResources();
  }
  void TearDown() override { TSpark::destroyAll(); }
  static float WidthOf(const String& text) {
    return CreateText(text, CreateDim(0, 0), TextFont(fonts[1]))->Width();
  }
};

TEST_F(CreditsPage, ALineWritesOneCharacterPerStepWithSevenSparksThenASilentStep) {
  struct Case {
    const char* name;
    String text;
    std::vector<int32_t> gaps;      // ms moved before each Update
    std::vector<int32_t> answers;   // Update's answers
    std::vector<int32_t> shown;     // shownChars after each call
    std::vector<int> sparks;        // sparks made by each call
  };
  const Case cases[] = {
      {"an empty line", u"", {21, 21, 0}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}},
      {"five characters at 21 ms", u"rune5", {21, 21, 21, 21, 21, 21, 21},
       {0, 0, 0, 0, 0, 0, 1}, {1, 2, 3, 4, 5, 6, 6}, {7, 7, 7, 7, 7, 0, 0}},
      {"20 ms is not enough", u"ab", {20, 1, 20, 21}, {0, 0, 0, 0}, {0, 1, 1, 2}, {0, 7, 0, 7}},
      {"a long pause writes one character", u"abc", {5000, 5000}, {0, 0}, {1, 2}, {7, 7}},
  };
  for (const Case& c : cases) {
    CreditsTextPtr line = TCreditsText::Create(c.text, TextFont(fonts[1]), 100);
    for (size_t i = 0; i < c.gaps.size(); ++i) {
      headless::AdvanceClock(c.gaps[i]);
      const int before = SparkList->Count();
      EXPECT_EQ(line->Update(), c.answers[i]) << c.name << " call " << i;
      EXPECT_EQ(line->shownChars, c.shown[i]) << c.name << " call " << i;
      EXPECT_EQ(SparkList->Count() - before, c.sparks[i]) << c.name << " call " << i;
      const int32_t n = std::min<int32_t>(line->shownChars, static_cast<int32_t>(c.text.size()));
      EXPECT_EQ(line->label->text, c.text.substr(0, static_cast<size_t>(n))) << c.name;
    }
  }
}

TEST_F(CreditsPage, ALineKeepsTheLeftEdgeOfItsCentredWholeAndReadsUpperCaseAsSpace) {
  CreditsTextPtr line = TCreditsText::Create(u"the mirethorn team", TextFont(fonts[1]), 50);
  const float left = 400.0f - WidthOf(u"the mirethorn team") / 2.0f;
  EXPECT_EQ(line->label->dim->x, left);
  EXPECT_EQ(line->label->text, u"");
  for (int i = 0; i < 6; ++i) {
    headless::AdvanceClock(21);
    line->Update();
    EXPECT_EQ(line->label->dim->x, left);
  }
  EXPECT_EQ(WidthOf(u"AB"), WidthOf(u"  "));
  // Sparks gather at the pen: just left of the right end of what is written.
  const SparkPtr spark = SparkList->First();
  const float pen = left + WidthOf(u"the mi") - 15.0f;
  EXPECT_LE(std::abs(spark->x - pen), 6.0f);
  EXPECT_LE(std::abs(spark->y - 50.0f), 10.0f);
}

TEST_F(CreditsPage, ThePageIsABlockCentredOnTheScreen) {
  const std::vector<std::vector<int>> fieldYs = {
      {}, {315}, {295, 335}, {275, 315, 355}, {255, 295, 335, 375}, {235, 275, 315, 355, 395}};
  const int titleYs[] = {265, 245, 225, 205, 185, 165};
  for (int n = 0; n <= 5; ++n) {
    TCreditsPage page;
    page.AddTitle(u"title");
    for (int i = 0; i < n; ++i) page.AddField(u"field");
    page.Prepare();
    EXPECT_EQ(page.fieldCount, n);
    EXPECT_EQ(page.title->label->dim->y, static_cast<float>(titleYs[n])) << n << " fields";
    int i = 0;
    for (const CreditsTextPtr& f : *page.fields)
      EXPECT_EQ(f->label->dim->y, static_cast<float>(fieldYs[n][i++])) << n << " fields";
  }
}

TEST_F(CreditsPage, APageDrawsEveryLineAtItsAlphaAndWritesOneLineAtATime) {
  TCreditsPage page;
  page.AddTitle(u"qa");
  page.AddField(u"x");
  page.Prepare();
  std::vector<int32_t> current;
  for (int i = 0; i < 8; ++i) {
    headless::AdvanceClock(21);
    EXPECT_EQ(page.Update(0.25f), 0);
    current.push_back(page.current);
    EXPECT_EQ(page.title->label->alpha, 0.25f);
    EXPECT_EQ(page.fields->First()->label->alpha, 0.25f);
  }
  // q, a, the silent step, done; x, the silent step, done; complete.
  EXPECT_EQ(current, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 2, 2}));
  EXPECT_EQ(page.fields->First()->label->text, u"x");
}

TEST_F(CreditsPage, APageShowsFullyFourSecondsThenFadesForHalfASecond) {
  struct Case {
    int32_t t;
    float alpha;
  };
  for (const Case& c : {Case{0, 1.0f}, Case{4000, 1.0f}, Case{4250, 0.5f}, Case{4500, 0.0f},
                        Case{4501, -1.0f}, Case{5000, -1.0f}})
    EXPECT_EQ(CreditsPageAlpha(c.t), c.alpha) << c.t;
}

// The credits' pages run frame by frame as the screen runs them, after its fade-in: every line
// of every page, the closing one included, is drawn whole while the page is still opaque.
TEST_F(CreditsPage, EveryPageIsDrawnWholeBeforeItFades) {
  headless::SetSparseDrawing(1 << 20);  // the pages' own state is what counts, not the pixels
  const auto whole = [](const TCreditsPage& page) {
    if (page.title->label->text != page.title->fullText) return false;
    for (const CreditsTextPtr& field : *page.fields)
      if (field->label->text != field->fullText) return false;
    return true;
  };
  const std::vector<CreditsPagePtr> pages = MakeCreditsPages();
  ASSERT_EQ(pages.size(), CreditsTable().size());
  for (int i = 0; i < kFadeInFrames; ++i) Flip(-1);
  for (const CreditsPagePtr& page : pages) {
    SCOPED_TRACE(ToUtf8(page->title->fullText) + " with " +
                 ToUtf8(page->fields->Last()->fullText));
    const int32_t start = MilliSecs();
    int opaqueFrames = 0;
    int wholeOpaqueFrames = 0;  // drawn whole at alpha 1
    for (int32_t t = 0; !CreditsPageOver(t); t = ElapsedMs(MilliSecs(), start)) {
      if (CreditsPageAlpha(t) == 1.0f) {
        ++opaqueFrames;
        if (whole(*page)) ++wholeOpaqueFrames;
      }
      ShowCreditsPageAt(*page, t);  // draws what is written so far, then writes on
      Flip(-1);
    }
    EXPECT_EQ(opaqueFrames, 241);
    EXPECT_GT(wholeOpaqueFrames, 0);
    EXPECT_EQ(page->current, page->fieldCount + 1) << "complete by its end";
  }
}

// Every credits line is drawn as written: each character a glyph of its own in the credits'
// font (none drawn as the space another character falls back to), and the line within the
// screen. The credits' font is cut from the shipped strip, one glyph a letter.
TEST_F(CreditsPage, EveryCreditsLineIsDrawnAsWrittenInTheCreditsFontAndFitsTheScreen) {
  const FontPtr font = CreateCreditsFont();
  ASSERT_TRUE(font);
  const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz0123456789.,-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_EQ(font->letters->Count(), static_cast<int>(letters.size()) + 1) << "and the space";
  ASSERT_EQ(CreditsTable().size(), 16u);
  int fields = 0;
  for (const CreditsPageText& page : CreditsTable()) {
    std::vector<String> lines = {page.title};
    for (const char16_t* f : page.fields) lines.push_back(f);
    fields += static_cast<int>(page.fields.size());
    for (const String& line : lines) {
      SCOPED_TRACE(ToUtf8(line));
      EXPECT_FALSE(line.empty());
      for (char16_t ch : line) {
        const LetterPtr letter = font->GetLetter(String(1, ch));
        ASSERT_TRUE(letter);
        EXPECT_EQ(letter->char_, String(1, ch));
        EXPECT_TRUE(ch == u' ' || letter->image) << "a glyph for " << ToUtf8(String(1, ch));
      }
      const float width = CreateText(line, CreateDim(0, 0), TextFont(font))->Width();
      EXPECT_LT(width, 760.0f);
    }
  }
  EXPECT_EQ(fields, 30);
  // The licences read as their names and versions are written.
  EXPECT_EQ(String(CreditsTable()[3].fields[1]), u"Cairo under the LGPL 2.1 or MPL 1.1");
  EXPECT_EQ(String(CreditsTable()[10].fields[2]), u"libFuzzer under Apache 2.0 with LLVM exceptions");
  EXPECT_EQ(String(CreditsTable()[15].fields.back()), u"and beta testers");
}

}  // namespace
