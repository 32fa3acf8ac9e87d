#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "datafiles/tsc_file.h"
#include "datafiles/tsc_parser.h"
#include "datafiles_test_util.h"
#include "platform/files/files.h"
#include "support/file_text.h"
#include "support/hiscore_table.h"
#include "support/test_support.h"

#include "support/sanitized_build.h"

// Time budgets are eased under the sanitizers.
const bool kSanitized = test_support::Sanitized();

using datafiles_test::TextErrorOf;
using datafiles_test::U16;
using datafiles_test::U8;

namespace {

TSCFilePtr FromText(const std::string& source) {
  TSCFilePtr file = CreateTSCFile();
  file->LoadFromText(U16(source));
  return file;
}

std::string Saved(const TSCFilePtr& file) { return U8(file->SaveToText()); }

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

using test_support::FileBytes;
using test_support::Unreadable;

std::string HomePath(const std::string& name) { return test_support::TempHome() + "/" + name; }

}  // namespace

TEST(TscFile, ResolvesKeysIgnoringAsciiCaseFirstMatchWins) {
  TSCFilePtr file = FromText("Settings{ screenMode=1 speed=2 speed=3 }\n");
  SetTSCNumberKey(file, u"\u00c9", u"k", 4, 0);
  EXPECT_EQ(file->ResolveKey(u"settings", u"SCREENMODE"), file->keys->First());
  EXPECT_FLOAT_EQ(GetTSCNumberKey(file, u"SETTINGS", u"Speed", 0), 2.0f);
  SetTSCNumberKey(file, u"settings", u"speed", 7, 0);
  EXPECT_EQ(U8(file->keys->ValueAtIndex(1)->values[0]), "7.00000000");
  EXPECT_EQ(U8(file->keys->ValueAtIndex(2)->values[0]), "3");
  // Only A-Z fold: an accented capital is not its small letter.
  EXPECT_EQ(file->ResolveKey(u"\u00e9", u"k"), nullptr);
  EXPECT_NE(file->ResolveKey(u"\u00c9", u"K"), nullptr);
}

TEST(TscFile, GetsValuesByIndexAndReportsMissingKeys) {
  TSCFilePtr file = FromText("S{ k=1,'two' t='12abc',' 7','abc' }\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(U8(GetTSCStringKey(file, u"S", u"k", 1)), "two");
  EXPECT_EQ(U8(GetTSCStringKey(file, u"S", u"k", 2)), "");
  EXPECT_EQ(GetTSCNumberKey(file, u"S", u"k", 999), 0.0f);
  EXPECT_EQ(GetTSCNumberKey(file, u"S", u"k", 1000), 0.0f);
  EXPECT_EQ(GetTSCNumberKey(file, u"S", u"t", 0), 12.0f);
  EXPECT_EQ(GetTSCNumberKey(file, u"S", u"t", 1), 7.0f);
  EXPECT_EQ(GetTSCNumberKey(file, u"S", u"t", 2), 0.0f);
  SetTSCStringKey(file, u"S", u"wide", u"\u0131\u0132", 0);  // low bytes "1" and "2"
  EXPECT_EQ(GetTSCNumberKey(file, u"S", u"wide", 0), 12.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  EXPECT_EQ(U8(GetTSCStringKey(file, u"Settings", u"foo", 0)), "");
  EXPECT_EQ(GetTSCNumberKey(file, u"", u"k", 0), 0.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "The key Settings::foo does not exist\nThe key ::k does not exist\n");
}

TEST(TscFile, SetsValuesWithTheirKindsAndCount) {
  TSCFilePtr file = CreateTSCFile();
  SetTSCNumberKey(file, u"G", u"k", 1.0f, 0);
  TSCKeyPtr key = file->ResolveKey(u"G", u"k");
  ASSERT_TRUE(key);
  EXPECT_EQ(U8(key->values[0]), "1.00000000");
  EXPECT_EQ(key->types[0], TSC_VALUE_NUMBER);
  SetTSCStringKey(file, u"g", u"K", u"one", 0);
  EXPECT_EQ(key->types[0], TSC_VALUE_STRING);
  EXPECT_EQ(key->count, 1);
  EXPECT_EQ(U8(key->path), "G");

  SetTSCStringKey(file, u"G", u"n", u"x", 2);
  TSCKeyPtr n = file->ResolveKey(u"G", u"n");
  EXPECT_EQ(n->count, 3);
  EXPECT_EQ(n->types[0], TSC_VALUE_DEFINE);
  SetTSCStringKey(file, u"G", u"n", u"y", 0);
  EXPECT_EQ(n->count, 3);
  // Indices without room are ignored.
  SetTSCStringKey(file, u"G", u"n", u"z", 1000);
  SetTSCStringKey(file, u"G", u"n", u"z", -1);
  EXPECT_EQ(n->count, 3);

  // Not written until its group exists; skipped slots are written as empty strings.
  EXPECT_EQ(Saved(file), "");
  CreateTSCGroup(file, u"", u"G");
  EXPECT_EQ(Saved(file), "G{\n\tk=\"one\"\n\tn=\"y\",\"\",\"x\"\n}\n");
}

// The heap in use by the program: the sanitizer's count in its build, the allocator's otherwise.
size_t HeapInUse() {
  return kSanitized ? test_support::SanitizerHeapBytes() : mallinfo2().uordblks;
}

// A store of many short keys, as a full hiscore table is (1,500 entries of six keys): each key
// costs what it holds, and the slots never written read as empty.
TEST(TscFile, AKeyCostsWhatItHoldsAndUnwrittenSlotsReadEmpty) {
  const size_t before = HeapInUse();
  TSCFilePtr file = CreateTSCFile();
  for (int i = 0; i < 9000; ++i) {
    TSCKeyPtr key = CreateTSCKey(file, U16("Score" + std::to_string(i / 6)),
                                 U16("k" + std::to_string(i % 6)));
    key->values[0] = u"level_endless_01.tsc";
    key->types[0] = TSC_VALUE_STRING;
    key->count = 1;
  }
  EXPECT_LT(HeapInUse() - before, 20u << 20);

  TSCKeyPtr key = file->keys->ValueAtIndex(0);
  const TTSCKey& read = *key;
  EXPECT_EQ(U8(read.values[1]), "");
  EXPECT_EQ(read.types[TSC_MAX_VALUES - 1], TSC_VALUE_DEFINE);
  key->values[3] = u"x";
  EXPECT_EQ(U8(read.values[0]), "level_endless_01.tsc");
  EXPECT_EQ(U8(read.values[2]), "");
  EXPECT_EQ(U8(read.values[3]), "x");
  EXPECT_EQ(read.types[2], TSC_VALUE_DEFINE);
}

TEST(TscFile, WritesGroupsKeysAndSubgroupsInItsLayout) {
  TSCFilePtr file = CreateTSCFile();
  CreateTSCGroup(file, u"", u"Settings");
  SetTSCNumberKey(file, u"Settings", u"screenMode", 2, 0);
  CreateTSCGroup(file, u"Settings", u"Level");
  SetTSCNumberKey(file, u"Settings::Level", u"Number", 3, 0);
  SetTSCStringKey(file, u"Settings", u"lastProfile", u"morvell", 0);
  CreateTSCGroup(file, u"", u"Empty");
  CreateTSCGroup(file, u"Nowhere", u"Orphan");  // its parent has no record: never written
  SetTSCNumberKey(file, u"Nowhere::Orphan", u"x", 1, 0);
  SetTSCNumberKey(file, u"", u"outside", 1, 0);
  EXPECT_EQ(Saved(file),
            "Settings{\n"
            "\tscreenMode=2.00000000\n"
            "\tlastProfile=\"morvell\"\n"
            "\tLevel{\n"
            "\t\tNumber=3.00000000\n"
            "\t}\n"
            "}\n"
            "Empty{\n"
            "}\n");
  // A group created twice is written once, at its first record, with all keys of its path.
  CreateTSCGroup(file, u"", u"empty");
  SetTSCNumberKey(file, u"Empty", u"v", 0.5f, 0);
  EXPECT_EQ(Saved(file).substr(Saved(file).find("Empty{")), "Empty{\n\tv=0.500000000\n}\n");
}

// Two chains of 24 nested groups with the same names: written once per full path, the text is
// small and quick to write, where one copy per group record above would write over a gigabyte.
TEST(TscFile, RepeatedNestedGroupPathsAreWrittenOnceEach) {
  constexpr int kDepth = 24;
  auto chain = [](const std::string& key) {
    std::string text;
    for (int d = 0; d < kDepth; ++d) text += "g{";
    text += key;
    for (int d = 0; d < kDepth; ++d) text += "}";
    return text;
  };
  TSCFilePtr file = FromText(chain("x=1") + "\n" + chain("y='two'") + "\n");
  const double start = ThreadCpuSeconds();
  const String saved = file->SaveToText();
  EXPECT_LT(ThreadCpuSeconds() - start, 0.25);
  EXPECT_LT(saved.size(), 2000u);
  TSCFilePtr back = CreateTSCFile();
  ASSERT_EQ(TextErrorOf([&] { back->LoadFromText(saved); }), "") << U8(saved);
  String deepest = u"g";
  for (int d = 1; d < kDepth; ++d) deepest += u"::g";
  EXPECT_EQ(GetTSCNumberKey(back, deepest, u"x", 0), 1.0f);
  EXPECT_EQ(GetTSCStringKey(back, deepest, u"y", 0), u"two");
  EXPECT_EQ(back->groups->Count(), kDepth);
}

// Texts whose group paths repeat at several depths (letter case folded, as lookups do): every
// key reads back with the values its lookup gave before, and saving again changes nothing.
TEST(TscFile, RepeatedGroupPathsReadBackAnsweringEveryLookupAsBefore) {
  const char* texts[] = {
      "A{k=1} A{k=2 j=3}",
      "A{B{k=1}} A{B{k=2} C{m=1}}",
      "A{b{k=1 D{}}} a{B{k=2 d{e=5}}}",
      "A{B{k=1} B{k=2} B{C{x='c'}}}",
      "S{L{x=1 D{y=1}}} T{} S{L{D{y=2 z=3}}} S{Q{w=4} L{x=9}}",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TSCFilePtr file = FromText(text);
    const String saved = file->SaveToText();
    TSCFilePtr back = CreateTSCFile();
    ASSERT_EQ(TextErrorOf([&] { back->LoadFromText(saved); }), "") << U8(saved);
    EXPECT_EQ(back->keys->Count(), file->keys->Count()) << U8(saved);
    for (const TSCKeyPtr& key : *file->keys) {
      TSCKeyPtr before = file->ResolveKey(key->path, key->name);
      TSCKeyPtr after = back->ResolveKey(key->path, key->name);
      ASSERT_TRUE(after) << U8(key->path) << "::" << U8(key->name);
      EXPECT_EQ(after->count, before->count);
      EXPECT_EQ(after->values[0], before->values[0]) << U8(key->path) << "::" << U8(key->name);
    }
    EXPECT_EQ(back->SaveToText(), saved);
  }
}

TEST(TscFile, ListsKeysAndDirectChildGroups) {
  TSCFilePtr file = FromText("A{ x=1 B{ y=2 C{} } D{} }\nE{}\n");
  auto names = [&file](const String& parent) {
    std::vector<std::string> out;
    TListPtr<TSCGroupPtr> list = GetTSCGroupList(file, parent);
    for (const TSCGroupPtr& g : *list) out.push_back(U8(g->name));
    return out;
  };
  EXPECT_EQ(names(u"a"), (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(names(u""), (std::vector<std::string>{"A", "E"}));
  EXPECT_EQ(GetTSCKeyList(file, u"A::b")->First()->name, u"y");
  // The lists are the caller's; the records are the store's own.
  TListPtr<TSCKeyPtr> keys = GetTSCKeyList(file, u"A");
  keys->Clear();
  EXPECT_EQ(file->keys->Count(), 2);
}

namespace {

// The answers a walk over the store's lists gives: the first key of a path and a name, the keys
// of a path and the groups under a parent path, letter case folded as the store folds it.
TSCKeyPtr ScanKey(const TSCFilePtr& file, const String& path, const String& name) {
  for (const TSCKeyPtr& key : *file->keys)
    if (TSCSameName(key->path, path) && TSCSameName(key->name, name)) return key;
  return nullptr;
}

template <typename T, typename Pick>
std::vector<T> ScanList(const TListPtr<T>& list, const String& path, Pick pick) {
  std::vector<T> out;
  for (const T& item : *list)
    if (TSCSameName(pick(*item), path)) out.push_back(item);
  return out;
}

template <typename T>
std::vector<T> Items(const TListPtr<T>& list) {
  std::vector<T> out;
  for (const T& item : *list) out.push_back(item);
  return out;
}

// Every lookup of the table answered as the walk answers it.
void ExpectScanAnswers(const TSCFilePtr& file) {
  static const char16_t* paths[] = {u"", u"a", u"A", u"a::b", u"A::B", u"A::b::c", u"b", u"Z"};
  static const char16_t* names[] = {u"k", u"K", u"j", u"x", u"X", u"n", u"missing", u"A", u"B"};
  for (const char16_t* path : paths) {
    SCOPED_TRACE(U8(path));
    for (const char16_t* name : names)
      EXPECT_EQ(file->ResolveKey(path, name), ScanKey(file, path, name)) << U8(name);
    EXPECT_EQ(Items(file->GetKeyList(path)),
              ScanList(file->keys, path, [](const TTSCKey& k) { return k.path; }));
    EXPECT_EQ(Items(file->GetGroupList(path)),
              ScanList(file->groups, path, [](const TTSCGroup& g) { return g.parentPath; }));
  }
}

}  // namespace

// Keys repeated and differently cased, in groups whose paths repeat in other cases: every
// lookup gives what the walk over the lists gives, after a load, after changes made through the
// store and after changes made to its lists directly.
TEST(TscFile, LookupsAnswerAsAWalkOverTheListsThroughEveryChange) {
  TSCFilePtr file = FromText(
      "k=0 K=1\n"
      "A{ k=2 K=3 x=4 B{ k=5 C{ k=6 } } }\n"
      "a{ X=7 k=8 b{ K=9 n=10 } }\n"
      "A{ j=11 }\nB{ }\n");
  {
    SCOPED_TRACE("loaded");
    ExpectScanAnswers(file);
  }
  EXPECT_EQ(U8(GetTSCStringKey(file, u"a", u"K", 0)), "2");
  SetTSCNumberKey(file, u"a::B", u"x", 12, 0);  // a new key
  SetTSCNumberKey(file, u"A", u"X", 13, 0);     // the first "A::x" is written over
  CreateTSCKey(file, u"a", u"K");               // a repeat that the first one still hides
  CreateTSCGroup(file, u"a::B", u"c");
  {
    SCOPED_TRACE("changed through the store");
    ExpectScanAnswers(file);
  }
  EXPECT_EQ(U8(GetTSCStringKey(file, u"A", u"x", 0)), "13.0000000");
  // Straight onto the lists: the first "A::k" goes, a new first key and group come in front.
  file->keys->Remove(file->ResolveKey(u"A", u"k"));
  auto front = std::make_shared<TTSCKey>();
  front->path = u"a::b";
  front->name = u"N";
  file->keys->AddFirst(front);
  auto group = std::make_shared<TTSCGroup>();
  group->parentPath = u"A";
  group->name = u"First";
  file->groups->AddFirst(group);
  {
    SCOPED_TRACE("changed on the lists");
    ExpectScanAnswers(file);
  }
  EXPECT_EQ(file->ResolveKey(u"A::B", u"n"), front);
  EXPECT_EQ(U8(GetTSCStringKey(file, u"a", u"k", 0)), "3");
  // A new list in place of the old one.
  file->keys = CreateList<TSCKeyPtr>();
  EXPECT_EQ(file->ResolveKey(u"A", u"k"), nullptr);
  SCOPED_TRACE("a new list");
  ExpectScanAnswers(file);
}

// A name's value is that of its latest define, whatever the case of either; defines stay for the
// parser's next text.
TEST(TscFile, KeysTakeTheLatestDefineOfTheirNameInAnyCase) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"#define V 1\n#define v 2\nk=V\n", "2"},
      {"#define V 1\nk=v\n#define V 3\n", "1"},
      {"#define V 'one'\n#define W V\nk=W\n", "V"},
      {"#define V 1\n#define W 2\n#define V 4\nk=v\n", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TSCFilePtr file = CreateTSCFile();
    ASSERT_EQ(TextErrorOf([&] { file->LoadFromText(U16(c.text)); }), "");
    EXPECT_EQ(U8(GetTSCStringKey(file, u"", u"k", 0)), c.value);
  }
  TSCFilePtr file = FromText("#define Late 7\n#define LATE 8\n");
  file->LoadFromText(u"k=late\n");
  EXPECT_EQ(U8(GetTSCStringKey(file, u"", u"k", 0)), "8");
  EXPECT_EQ(TextErrorOf([&] { file->LoadFromText(u"k=early\n"); }).substr(0, 23),
            "ERROR: Unexpected token");
}

using test_support::HiscoreTableText;

// A hiscore table of 20,000 entries (2 MB, the game keeps 1,500) is read in linear time: every
// key of every entry looked up, as start-up reads the table. A walk over all keys for each
// lookup took minutes; the clock is read as the entries go, so that a slow read fails at once.
TEST(TscFile, ReadsATwentyThousandEntryHiscoreTableInLinearTime) {
  constexpr int kEntries = 20000;
  const std::string text = HiscoreTableText(kEntries);
  ASSERT_GT(text.size(), 2000000u);
  // The test's own CPU time, so that a busy machine does not fail it: about 0.5 s here (8 s
  // under the sanitizers); the walk over all keys for each lookup passes 5 s within the first
  // 2,000 entries.
  const double budget = kSanitized ? 30.0 : 5.0;
  const double start = ThreadCpuSeconds();
  TSCFilePtr file = FromText(text);
  TListPtr<TSCGroupPtr> groups = GetTSCGroupList(file, u"");
  int read = 0;
  int64_t total = 0;
  for (const TSCGroupPtr& group : *groups) {
    const String& g = group->name;
    EXPECT_EQ(GetTSCStringKey(file, g, u"helpVar", 0), u"level-" + g.substr(5) + u".tsc");
    EXPECT_EQ(GetTSCStringKey(file, g, u"date", 0), u"11/12/2026");
    EXPECT_EQ(GetTSCWholeNumberKey(file, g, u"typeID", 0), 1);
    EXPECT_EQ(GetTSCWholeNumberKey(file, g, u"gameID", 0), 3);
    total += GetTSCWholeNumberKey(file, g, u"score", 0);
    EXPECT_EQ(GetTSCStringKey(file, g, u"name", 0), u"player " + g.substr(5));
    if (++read % 500 == 0) {
      ASSERT_LT(ThreadCpuSeconds() - start, budget) << read;
    }
  }
  EXPECT_LT(ThreadCpuSeconds() - start, budget);
  EXPECT_EQ(read, kEntries);
  EXPECT_EQ(total, int64_t{kEntries} * (kEntries - 1) / 2);
}

// The load alone of a 2 MB table, as the game reads it at start-up: its own CPU time, and the
// heap the store holds once loaded (its keys, not the text or the text's 400,000 tokens). Before
// the tokens were kept compactly, the load took 0.42 s and the store held 120 MB (0.23 s and
// 45 MB since; under the sanitizers 0.7 s and 43 MB).
TEST(TscFile, LoadsATwentyThousandEntryHiscoreTableQuicklyKeepingOnlyItsKeys) {
  constexpr int kEntries = 20000;
  const std::string text = HiscoreTableText(kEntries);
  const String source = U16(text);
  // The time has room for a busy machine (its page faults are counted); the heap is exact.
  const double budget = kSanitized ? 6.0 : 2.0;
  const size_t heapBefore = HeapInUse();
  const double start = ThreadCpuSeconds();
  TSCFilePtr file = CreateTSCFile();
  file->LoadFromText(source);
  const double spent = ThreadCpuSeconds() - start;
  const size_t held = HeapInUse() - heapBefore;
  EXPECT_LT(spent, budget);
  EXPECT_LT(held, size_t{60} << 20);
  EXPECT_EQ(file->keys->Count(), kEntries * 6);
  EXPECT_EQ(GetTSCStringKey(file, u"score19999", u"HELPVAR", 0), u"level-19999.tsc");
}

namespace {

// Texts whose groups nest deep or carry long names: a copy of the group's path for every key,
// or of every group's text at every level above it, cost the square of the depth and names.
struct DeepText {
  const char* what;
  std::string text;
  String deepestPath;  // of the last key
};

std::vector<DeepText> DeepTexts() {
  auto nested = [](int depth, const std::string& name, int keys) {
    DeepText shape;
    for (int i = 0; i < depth; ++i) {
      shape.text += name + "{";
      shape.deepestPath += (i > 0 ? u"::" : u"") + U16(name);
    }
    shape.text += "\n";
    for (int k = 0; k < keys; ++k) shape.text += "k=" + std::to_string(k) + "\n";
    shape.text += std::string(static_cast<size_t>(depth), '}') + "\n";
    return shape;
  };
  std::vector<DeepText> shapes;
  shapes.push_back(nested(1, std::string(100000, 'n'), 10000));
  shapes.back().what = "one group with a 100,000-letter name and 10,000 keys";
  shapes.push_back(nested(999, "a", 2000));
  shapes.back().what = "999 nested one-letter groups with 2,000 keys";
  shapes.push_back(nested(999, "a", 20000));
  shapes.back().what = "999 nested one-letter groups with 20,000 keys";
  shapes.push_back(nested(999, std::string(1000, 'g'), 1));
  shapes.back().what = "999 nested groups with 1,000-letter names";
  return shapes;
}

}  // namespace

// Each loads and saves in time and memory of its size: a path is shared by its group's keys and
// children, and the writer fills one text, its indentation held at TSC_MOST_INDENT TABs. Before,
// the first took 7 s and 2 GB to load, the second 25 s to save (12 MB of TABs), the third over
// five minutes, the last 15 s and 2 GB to load and 6 GB to save.
TEST(TscFile, DeepOrLongGroupPathsLoadAndSaveInTimeAndMemoryOfTheTextsSize) {
  const double budget = kSanitized ? 8.0 : 2.0;
  for (const DeepText& shape : DeepTexts()) {
    SCOPED_TRACE(shape.what);
    const String source = U16(shape.text);
    const size_t heapBefore = HeapInUse();
    double start = ThreadCpuSeconds();
    TSCFilePtr file = CreateTSCFile();
    file->LoadFromText(source);
    ASSERT_LT(ThreadCpuSeconds() - start, budget);
    // The keys and the names once each; a path copied per key or per level took gigabytes.
    ASSERT_LT(HeapInUse() - heapBefore, source.size() * 2 * 8 + (size_t{8} << 20));
    start = ThreadCpuSeconds();
    const String saved = file->SaveToText();
    ASSERT_LT(ThreadCpuSeconds() - start, budget);
    // The content and at most TSC_MOST_INDENT TABs a line.
    ASSERT_LT(saved.size(), source.size() + (TSC_MOST_INDENT + 1) * size_t{22000});
    TSCFilePtr back = CreateTSCFile();
    back->LoadFromText(saved);
    EXPECT_EQ(back->keys->Count(), file->keys->Count());
    EXPECT_EQ(back->groups->Count(), file->groups->Count());
    EXPECT_EQ(GetTSCStringKey(back, shape.deepestPath, u"K"), u"0");
    EXPECT_EQ(back->SaveToText(), saved);
  }
}

// The writer's layout holds at every depth the game writes; past TSC_MOST_INDENT levels the
// lines keep that indentation, and the text reads back the same.
TEST(TscFile, IndentationStopsGrowingPastTheMostTabs) {
  std::string text;
  const int depth = TSC_MOST_INDENT + 3;
  for (int i = 0; i < depth; ++i) text += "g" + std::to_string(i) + "{k=" + std::to_string(i) + " ";
  text += std::string(static_cast<size_t>(depth), '}');
  TSCFilePtr file = FromText(text);
  const std::string saved = U8(file->SaveToText());
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = saved.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(saved.substr(start, end - start));
  ASSERT_EQ(lines.size(), static_cast<size_t>(depth) * 3);
  for (int i = 0; i < depth; ++i) {
    const std::string tabs(static_cast<size_t>(std::min(i, TSC_MOST_INDENT)), '\t');
    const std::string inner(static_cast<size_t>(std::min(i + 1, TSC_MOST_INDENT)), '\t');
    EXPECT_EQ(lines[static_cast<size_t>(i) * 2], tabs + "g" + std::to_string(i) + "{");
    EXPECT_EQ(lines[static_cast<size_t>(i) * 2 + 1], inner + "k=" + std::to_string(i));
    EXPECT_EQ(lines[lines.size() - 1 - static_cast<size_t>(i)], tabs + "}");
  }
  EXPECT_EQ(FromText(saved)->SaveToText(), U16(saved));
}

TEST(TscFile, WritesNumbersAsTheirNineDigitTextOrPlainDigits) {
  struct Case {
    float value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1.0f, "1.00000000"},       {0.5f, "0.500000000"}, {0.7f, "0.699999988"},
      {10000.0f, "10000.0000"},   {-1.0f, "-1.00000000"}, {0.0f, "0.00000000"},
      {123456792.0f, "123456792."},
      {1e9f, "1000000000.0"},     {-3e10f, "-30000001024.0"},
      {0.0001f, "0.0001"},       {1e-5f, "0.00001"},    {-2.5e-7f, "-0.00000025"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(TSCNumberText(c.value)), c.text) << c.value;
}

TEST(TscFile, EveryFiniteNumberTextReadsBackAsTheSameFloat) {
  std::vector<float> values = {FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, FLT_TRUE_MIN, 1e-38f,
                               9.99999e-5f, 1e-4f, 999999999.0f, 1e9f, 3.4e38f, -0.0f};
  std::mt19937 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    uint32_t bits = rng();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  for (float v : values) {
    const String text = TSCNumberText(v);
    ASSERT_EQ(IsStringNumber(text), 1) << U8(text);
    ASSERT_EQ(TSCNumberValue(text), v) << U8(text);
  }
  // Infinities are written as digits beyond the float range; NaN, which no digits give, as 0.
  EXPECT_EQ(TSCNumberValue(TSCNumberText(INFINITY)), INFINITY);
  EXPECT_EQ(TSCNumberValue(TSCNumberText(-INFINITY)), -INFINITY);
  EXPECT_EQ(U8(TSCNumberText(NAN)), "0.00000000");
}

TEST(TscFile, WritesStringsAndDefineValuesSoTheyReadBack) {
  TSCFilePtr file = FromText(
      "#define N -4.5\n#define S 'a b'\n#define I word\n"
      "G{ n=N s=S i=I q='say \"hi\" \\\\ \\'x\\'' c='\t\r\\0' }\n");
  const std::string saved = Saved(file);
  EXPECT_EQ(saved,
            "G{\n\tn=-4.5\n\ts=\"a b\"\n\ti=\"word\"\n"
            "\tq=\"say \\\"hi\\\" \\\\ 'x'\"\n\tc=\"\t\r" + std::string(1, '\0') + "\"\n}\n");
  TSCFilePtr again = FromText(saved);
  for (const char16_t* name : {u"n", u"s", u"i", u"q", u"c"})
    EXPECT_EQ(GetTSCStringKey(again, u"G", name, 0), GetTSCStringKey(file, u"G", name, 0));
  EXPECT_EQ(again->ResolveKey(u"G", u"n")->types[0], TSC_VALUE_NUMBER);
  EXPECT_EQ(Saved(again), saved);
}

TEST(TscFile, SavesToAFileThatLoadsBackEvenInUtf16) {
  TSCFilePtr file = CreateTSCFile();
  CreateTSCGroup(file, u"", u"Profile");
  SetTSCStringKey(file, u"Profile", u"name", u"Mor\u0151 \u00e9 \"\\", 0);
  SetTSCNumberKey(file, u"Profile", u"score", 1e-6f, 0);
  const std::string path = HomePath("profile.tsc");
  SaveTSCFile(file, path);
  const std::vector<uint8_t> bytes = FileBytes(path, Unreadable::kFails);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  TSCFilePtr loaded = CreateTSCFile();
  LoadTSCFile(loaded, path);
  EXPECT_EQ(GetTSCStringKey(loaded, u"Profile", u"name", 0), u"Mor\u0151 \u00e9 \"\\");
  EXPECT_EQ(GetTSCNumberKey(loaded, u"Profile", u"score", 0), 1e-6f);
}

TEST(TscFile, EmptyStoreSavesNoBytesAndLoadsBack) {
  const std::string path = HomePath("empty.tsc");
  TSCFilePtr file = FromText("/* only a comment */ // and another");
  EXPECT_TRUE(file->keys->IsEmpty());
  SetTSCNumberKey(file, u"", u"outside", 1, 0);  // keys outside every group are not written
  SaveTSCFile(file, path);
  EXPECT_TRUE(FileBytes(path, Unreadable::kFails).empty());
  TSCFilePtr loaded = CreateTSCFile();
  LoadTSCFile(loaded, path);
  EXPECT_TRUE(loaded->keys->IsEmpty());
  EXPECT_TRUE(loaded->groups->IsEmpty());
}

TEST(TscFile, FailedLoadLeavesTheStoreEmptyAndUsable) {
  TSCFilePtr file = FromText("#define V 3\nA{ k=1 }\n");
  const std::string missing = HomePath("nothing.tsc");
  EXPECT_EQ(TextErrorOf([&] { LoadTSCFile(file, missing); }), "ERROR: Cannot read the file " + missing);
  EXPECT_TRUE(file->keys->IsEmpty());
  EXPECT_TRUE(file->groups->IsEmpty());
  EXPECT_EQ(TextErrorOf([&] { LoadTSCFile(file, test_support::TempHome()); }),
            "ERROR: Cannot read the file " + test_support::TempHome());
  EXPECT_EQ(TextErrorOf([&] { file->LoadFromText(u"A{ k=1 "); }),
            "ERROR: Unexpected end of file at line 1, character 7");
  EXPECT_TRUE(file->keys->IsEmpty());
  // Defines of earlier loads stay known.
  file->LoadFromText(u"B{ k=v }");
  EXPECT_EQ(U8(GetTSCStringKey(file, u"B", u"k", 0)), "3");
  EXPECT_EQ(file->groups->Count(), 1);
}

// A text is parsed as its tokens are cut, yet fails as when every token was cut first and the
// list then parsed: an error of the characters wins over an earlier one of the grammar.
TEST(TscFile, ATextFailsWithTheErrorOfItsWholeTokenListParsed) {
  const std::vector<std::string> sources = {
      "A{k=} @",        "A{k=}\n'open",  "} /",     "A{ B{ k=1 }\n", "k=1 A{",
      "#define X ; x=\"y", "A{k=1} B{ 5 }", "A{k=1}\n", "x 1.2.3",  "",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const std::string listed = TextErrorOf([&] {
      TTSCLexer lexer;
      lexer.LexText(U16(source));
      TTSCParser().Parse(lexer.tokens);
    });
    TSCFilePtr file = CreateTSCFile();
    EXPECT_EQ(TextErrorOf([&] { file->LoadFromText(U16(source)); }), listed);
    if (!listed.empty()) {
      EXPECT_TRUE(file->keys->IsEmpty());
      EXPECT_TRUE(file->groups->IsEmpty());
    }
  }
}

// A store that keeps one group of a text (as a profile keeps its Profile group) answers that
// group's lookups as a whole load does, and writes the same group back, but for the later keys
// of a name, which no lookup finds; the other groups and keys are not kept.
TEST(TscFile, AStoreReadDownToOneGroupAnswersItsLookupsAsAWholeLoad) {
  const std::string text =
      "level=8\nOther{ level=9 }\n"
      "profile{ level=1 Level=2 level=3 sub{ level=4 } list=\"a\",\"b\" }\n"
      "PROFILE{ level=5 extra=6 }\n";
  TSCFilePtr whole = FromText(text);
  TSCFilePtr part = CreateTSCFile();
  part->LoadGroupFromText(U16(text), u"Profile");
  for (const char16_t* name : {u"level", u"LEVEL", u"Level", u"list", u"extra"})
    for (int index : {0, 1})
      EXPECT_EQ(GetTSCStringKey(part, u"Profile", name, index),
                GetTSCStringKey(whole, u"Profile", name, index));
  EXPECT_EQ(part->groups->Count(), 1);
  EXPECT_TRUE(HasTopTSCGroup(part, u"Profile"));
  EXPECT_TRUE(part->GetGroupList(u"Other")->IsEmpty());
  EXPECT_EQ(U8(part->SaveToText()),
            "profile{\n\tlevel=1\n\tLevel=2\n\tlist=\"a\",\"b\"\n\textra=6\n}\n");
  EXPECT_EQ(TextErrorOf([&] { part->LoadGroupFromText(u"Profile{ k= }", u"Profile"); }),
            TextErrorOf([&] { whole->LoadFromText(u"Profile{ k= }"); }));
  EXPECT_TRUE(part->keys->IsEmpty());
  EXPECT_TRUE(part->groups->IsEmpty());
}

TEST(TscFile, DefaultOptionsFileMatchesItsGoldenBytes) {
  TSCFilePtr file = CreateTSCFile();
  CreateTSCGroup(file, u"", u"Settings");
  SetTSCNumberKey(file, u"Settings", u"screenMode", 0, 0);
  SetTSCNumberKey(file, u"Settings", u"musicVol", 0.5f, 0);
  SetTSCNumberKey(file, u"Settings", u"soundVol", 0.7f, 0);
  SetTSCNumberKey(file, u"Settings", u"startingLevel", -1, 0);
  SetTSCStringKey(file, u"Settings", u"lastProfile", u"morvell", 0);
  const std::string path = HomePath("options.tsc");
  SaveTSCFile(file, path);
  EXPECT_EQ(FileBytes(path, Unreadable::kFails),
            FileBytes(test_support::SourceDir() + "/tests/datafiles/options_default.tsc",
                      Unreadable::kFails));
  TSCFilePtr loaded = CreateTSCFile();
  LoadTSCFile(loaded, path);
  EXPECT_EQ(GetTSCNumberKey(loaded, u"Settings", u"soundVol", 0), 0.7f);
  EXPECT_EQ(static_cast<int>(GetTSCNumberKey(loaded, u"Settings", u"startingLevel", 0)), -1);
}

// Random stores of every kind of value: what is saved always loads back to the same values,
// and, with no repeated group paths, saving the reloaded store gives the same text.
TEST(TscFile, SavedStoresLoadBackToTheSameContent) {
  std::mt19937 rng(2024);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  const std::vector<String> pieces = {u"a", u"\\", u"\"", u"'", u"\n", u"\t", u" ", u"\u00e9",
                                      u"\u20ac", String(1, u'\0'), u"1.5", u"//", u"/*", u"}"};
  for (int round = 0; round < 200; ++round) {
    TSCFilePtr file = CreateTSCFile();
    std::vector<String> paths;
    const int groups = 1 + pick(5);
    for (int g = 0; g < groups; ++g) {
      const String parent = paths.empty() || pick(2) ? String() : paths[static_cast<size_t>(pick(static_cast<int>(paths.size())))];
      const String name = u"G" + FromInt(g);
      CreateTSCGroup(file, parent, name);
      paths.push_back(parent.empty() ? name : parent + u"::" + name);
    }
    const int keys = pick(8);
    for (int k = 0; k < keys; ++k) {
      const String& path = paths[static_cast<size_t>(pick(groups))];
      const String name = u"k" + FromInt(k);
      const int values = 1 + pick(4);
      for (int v = 0; v < values; ++v) {
        const int slot = pick(5) == 0 ? v + 1 : v;  // sometimes leaves a slot empty
        if (pick(2)) {
          uint32_t bits = rng();
          float f;
          std::memcpy(&f, &bits, sizeof f);
          if (!std::isfinite(f)) f = 1.0f / static_cast<float>(1 + pick(1000));
          SetTSCNumberKey(file, path, name, f, slot);
        } else {
          String s;
          for (int i = pick(5); i > 0; --i) s += pieces[static_cast<size_t>(pick(static_cast<int>(pieces.size())))];
          SetTSCStringKey(file, path, name, s, slot);
        }
      }
    }
    const String saved = file->SaveToText();
    TSCFilePtr loaded = CreateTSCFile();
    ASSERT_EQ(TextErrorOf([&] { loaded->LoadFromText(DecodeText(EncodeText(saved))); }), "")
        << U8(saved);
    ASSERT_EQ(loaded->keys->Count(), file->keys->Count());
    for (const TSCKeyPtr& key : *file->keys) {
      TSCKeyPtr back = loaded->ResolveKey(key->path, key->name);
      ASSERT_TRUE(back) << U8(key->name);
      ASSERT_EQ(back->count, key->count);
      for (int i = 0; i < key->count; ++i) {
        const size_t slot = static_cast<size_t>(i);
        if (key->types[slot] == TSC_VALUE_NUMBER)
          ASSERT_EQ(TSCNumberValue(back->values[slot]), TSCNumberValue(key->values[slot]));
        else
          ASSERT_EQ(back->values[slot], key->values[slot]);
      }
    }
    ASSERT_EQ(loaded->SaveToText(), saved);
  }
}
