#include "profiles/profile_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "services/data_folders.h"
#include "services/save_notices.h"
#include "datafiles/bca_archive.h"
#include "platform/common/errors.h"
#include "platform/common/words_out.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"

ProfileManagerPtr profile;

namespace {

const String kProfileGroup = u"Profile";
const String kPortalKey = u"PortalName";
// A profile the game writes is a few dozen kilobytes scrambled (four bytes a character); a file
// past this bound is no profile and is not read.
constexpr int64_t kMostProfileBytes = int64_t{8} << 20;
// The multiplier of the scrambling runs 1, 2, ..., 10 and starts again.
constexpr size_t kScrambleCycle = 10;

uint32_t Multiplier(size_t position) { return static_cast<uint32_t>(position % kScrambleCycle) + 1; }

// Profiles already told about in this run: the list is read again after every change.
std::set<std::string>& ToldUnreadable() {
  static std::set<std::string> told;
  return told;
}

// The longest name a folder entry can have, in bytes.
constexpr size_t kMostEntryNameBytes = 255;
// The most aside names tried for one file.
constexpr int kMostAsideNames = 1000;

// A profile file of the scan that could not be read, and where it went.
struct UnreadableProfile {
  std::string path;
  std::string why;      // the technical cause, for a maintainer
  bool isFile = true;   // false for a folder, a FIFO, ...: never moved
  std::string movedTo;  // empty while it stays where it is
  bool shortened = false;  // kept aside under a shorter name than its own + ".bad"
};

// Cuts a name to at most `bytes` bytes without splitting a UTF-8 character.
std::string CutName(const std::string& name, size_t bytes) {
  if (name.size() <= bytes) return name;
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// Moves an unreadable profile aside: NAME.dat.bad as any damaged file, or, for a name too long
// to take ".bad" and a number within the folder's limit, the name cut short + "~.bad" (then
// "~.bad2", ...), still unique and still no profile. Only in the folder it was read from, through
// the locked folder it lies in (RenameFileInPlace), and over nothing: a name taken meanwhile is
// passed over. CHANGE_MADE, CHANGE_FOLDER_GONE (nothing moved: the folder at its path is another
// one now), or CHANGE_FAILED.
int MoveProfileAside(UnreadableProfile& file) {
  const std::string fileName = StripDir(file.path);
  const std::string longestTail = ".bad" + std::to_string(kMostAsideNames);
  file.shortened = fileName.size() + longestTail.size() > kMostEntryNameBytes;
  const std::string stem =
      file.shortened ? CutName(fileName, kMostEntryNameBytes - 1 - longestTail.size()) + "~"
                     : fileName;
  for (int n = 1; n <= kMostAsideNames; ++n) {
    const std::string aside = stem + ".bad" + (n == 1 ? std::string() : std::to_string(n));
    const int change = RenameFileInPlace(file.path, aside);
    if (change == CHANGE_NAME_TAKEN) continue;
    if (change == CHANGE_MADE) file.movedTo = ExtractDir(file.path) + "/" + aside;
    return change;
  }
  return CHANGE_FAILED;
}

// For a maintainer: what exactly was wrong, on standard error.
void TellMaintainer(const std::string& line) { words_out::SayLine(words_out::kError, line); }

String AsWritten(const String& name);

bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// True when a person counting would list file name `a` before `b`: letters without regard to
// their case, as names are compared, and a run of digits by the number it spells ("player2"
// before "player10"). Names equal that way ("Anna" and "anna", "p07" and "p7") keep their byte
// order, so the order is the same on every scan.
bool CountedBefore(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigitByte(a[i]) && IsDigitByte(b[j])) {
      size_t endA = i, endB = j;
      while (endA < a.size() && IsDigitByte(a[endA])) ++endA;
      while (endB < b.size() && IsDigitByte(b[endB])) ++endB;
      // Leading zeros spell nothing; then the longer number is the larger, and one of equal
      // length is compared digit by digit (no run is too long for this).
      while (i < endA && a[i] == '0') ++i;
      while (j < endB && b[j] == '0') ++j;
      if (endA - i != endB - j) return endA - i < endB - j;
      const int digits = a.compare(i, endA - i, b, j, endB - j);
      if (digits != 0) return digits < 0;
      i = endA;
      j = endB;
      continue;
    }
    const char16_t left = LowerChar(static_cast<unsigned char>(a[i]));
    const char16_t right = LowerChar(static_cast<unsigned char>(b[j]));
    if (left != right) return left < right;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return j < b.size();
  return a < b;
}

// The notice lines of the profiles of one kind: those kept aside, or those left where they are.
void AddUnreadableLines(const std::vector<const UnreadableProfile*>& files, bool keptAside,
                        std::vector<String>& lines) {
  if (files.empty()) return;
  if (!lines.empty()) lines.push_back(u"");
  const std::string folder = ExtractDir(files.front()->path);
  auto shownName = [](const UnreadableProfile* f) {
    return AsWritten(FromPath(StripExt(StripDir(f->path))));
  };
  if (files.size() == 1) {
    const UnreadableProfile& f = *files.front();
    lines.push_back(u"The profile \"" + shownName(&f) + u"\" could not be read:");
    lines.push_back(keptAside ? u"its file is damaged." : u"it is not a file.");
    if (keptAside) {
      lines.push_back(u"It was kept aside as " + FromPath(StripDir(f.movedTo)));
      if (f.shortened) lines.push_back(u"(a shorter name: its own was too long for one more word)");
      lines.push_back(u"in");
    } else {
      lines.push_back(u"It was left as it is in");
    }
    for (String& line : PathLines(folder)) lines.push_back(std::move(line));
    lines.push_back(keptAside ? String(u"and its name is free for a new profile.")
                              : u"and its name stays taken while " + FromPath(StripDir(f.path)) +
                                    u" is there.");
    return;
  }
  const String count = FromInt(static_cast<int32_t>(files.size()));
  lines.push_back(count + u" profiles could not be read:");
  lines.push_back(keptAside ? u"their files are damaged." : u"they are not files.");
  lines.push_back(keptAside ? u"They were kept aside in" : u"They were left as they are in");
  for (String& line : PathLines(folder)) lines.push_back(std::move(line));
  // The files by name, one after the other: the notice breaks the line to its width.
  String names = keptAside ? u"as " : u"named ";
  for (const UnreadableProfile* f : files) {
    names += FromPath(StripDir(keptAside ? f->movedTo : f->path)) +
             (f->shortened ? String(u" (a shorter name)") : String());
    names += f == files.back() ? u"," : u", ";
  }
  lines.push_back(names);
  lines.push_back(keptAside ? u"and their names are free for new profiles."
                            : u"and their names stay taken while they are there.");
}

// The profile files of one scan that cannot be read: a file is kept aside (moved to
// NAME.dat.bad), which frees its name for a new profile; something that is no file at all (a
// folder, a FIFO) is left where it is and keeps its name taken. Each is told once a run: the
// player in one notice for all of them, a maintainer on standard error with the cause.
void KeepUnreadableProfilesAside(const std::vector<UnreadableProfile>& found) {
  std::vector<UnreadableProfile> files;
  for (UnreadableProfile file : found) {
    if (!ToldUnreadable().insert(file.path).second) continue;
    const int moved = file.isFile ? MoveProfileAside(file) : CHANGE_FAILED;
    // The folder read is no longer the one at its path: nothing of it is told (what stands
    // there now is another's), and a later scan tells it.
    if (moved == CHANGE_FOLDER_GONE) {
      ToldUnreadable().erase(file.path);
      continue;
    }
    if (moved == CHANGE_MADE) {
      TellMaintainer("The profile " + file.path + " could not be read (" + file.why +
                     "); it was moved to " + file.movedTo + " and its name is free again.");
    } else {
      file.movedTo.clear();
      TellMaintainer("The profile " + file.path + " could not be read (" + file.why +
                     "); it is left as it is, and its name stays taken while it is there.");
    }
    files.push_back(std::move(file));
  }
  std::vector<const UnreadableProfile*> keptAside, leftAsIs;
  for (const UnreadableProfile& f : files) (f.movedTo.empty() ? leftAsIs : keptAside).push_back(&f);
  // The notice names them as a person counts them: player2 before player10.
  auto counted = [](const UnreadableProfile* a, const UnreadableProfile* b) {
    return CountedBefore(StripDir(a->path), StripDir(b->path));
  };
  std::sort(keptAside.begin(), keptAside.end(), counted);
  std::sort(leftAsIs.begin(), leftAsIs.end(), counted);
  std::vector<String> lines;
  AddUnreadableLines(keptAside, true, lines);
  AddUnreadableLines(leftAsIs, false, lines);
  if (!lines.empty()) NoteForPlayer(std::move(lines));
}

// The profile's content as scrambled file bytes.
std::vector<uint8_t> ScrambledText(const TSCFilePtr& tsc) {
  return ScrambleProfileBytes(EncodeText(tsc->SaveToText()));
}

// The profile's name as the player is told it ("the profile ann").
std::string ProfileWhat(const std::string& path) { return "the profile " + StripExt(StripDir(path)); }

// Tells of a profile's write that failed for `cause`; the cause, never 0.
int TellUnwritten(const std::string& path, int cause) {
  // The system's own words name the cause: a folder that is read-only, a full disk, ...; and
  // what the disk holds, as the saver saw it after the write: a profile never made holds nothing.
  const int stood = FileStoodAtLastWrite(path);
  Print("The profile " + path + " could not be written (" + CauseText(cause) + ")" +
        (stood == 1   ? "; the file on disk is unchanged."
         : stood == 0 ? "; the file was not made."
                      : "."));
  return cause != 0 ? cause : EIO;
}

// What became of a save of the profile at `path`, for the player: a failure is noted for a notice
// (the save is owed and tried again every two seconds) and told on standard error once until its
// cause changes, and one that went through makes the next failure told.
SaveOutcome ProfileSaved(const std::string& path) {
  return [path](int cause) {
    if (cause == 0) {
      NoteSaveWentThrough(path);
      return;
    }
    if (NoteFailedSave(SAVED_PROFILE, path, cause != 0 ? cause : EIO)) TellUnwritten(path, cause);
  };
}

// Saves of the current profile asked for while keys are set together (ProfileSavesTogether):
// how many groups are open, and whether a save waits for the last one to close.
int g_keysSetTogether = 0;
bool g_saveWaitsForTheGroup = false;

// Reads a profile file's bytes within the bound; false, with `why`, when they are refused.
bool LoadProfileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
  const int outcome = LoadBoundedBytes(path, kMostProfileBytes, bytes);
  why = LoadOutcomeText(outcome, kMostProfileBytes);
  return outcome == LOAD_READ;
}

// A profile file's bytes as the game takes them into `into`: not empty, scrambled, a key/group
// text with the group "Profile". False, with `why`, otherwise.
bool ProfileFromBytes(const std::vector<uint8_t>& bytes, const TSCFilePtr& into, std::string& why) {
  std::vector<uint8_t> plain;
  if (bytes.empty()) {
    why = "it is empty";
    return false;
  }
  if (!UnscrambleProfileBytes(bytes, plain)) {
    why = "its length is not a multiple of four";
    return false;
  }
  try {
    // Only what the game reads of a profile is kept: a file of foreign groups costs no more.
    into->LoadGroupFromText(DecodeText(plain), kProfileGroup);
  } catch (const TextError& error) {
    why = error.what();
    return false;
  }
  if (!HasTopTSCGroup(into, kProfileGroup)) {
    why = "it holds no " + ToUtf8(kProfileGroup) + " group";
    return false;
  }
  return true;
}

// The portal whose profiles the game lists, as its settings name it ("" when they name none).
String GamePortalName() {
  TSCFilePtr portal = CreateTSCFile();
  LoadTSCFileBB(portal, bundleDir + "data/settings_lp.bca", u"portal.tsc");
  return GetTSCStringKey(portal, u"Portal", u"Name", 0);
}

}  // namespace

bool ReadsAsProfile(const std::string& path, std::string& why) {
  std::vector<uint8_t> bytes;
  return LoadProfileBytes(path, bytes, why) && ProfileFromBytes(bytes, CreateTSCFile(), why);
}

bool ListedAsProfile(const std::string& path, std::string& why) {
  std::vector<uint8_t> bytes;
  TSCFilePtr tsc = CreateTSCFile();
  if (!LoadProfileBytes(path, bytes, why) || !ProfileFromBytes(bytes, tsc, why)) return false;
  // The scan's own test, without its word for a key that is missing (it reads as "").
  const TSCKeyPtr portal = tsc->ResolveKey(kProfileGroup, kPortalKey);
  if ((portal ? std::as_const(*portal).values[0] : String()) == GamePortalName()) return true;
  why = portal ? "it is a profile of another portal than this game's" : "it names no portal";
  return false;
}

std::vector<uint8_t> ScrambleProfileBytes(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out;
  out.reserve(plain.size() * 4);
  for (size_t k = 0; k < plain.size(); ++k) {
    const uint32_t v = plain[k] * Multiplier(k);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
  }
  return out;
}

bool UnscrambleProfileBytes(const std::vector<uint8_t>& scrambled, std::vector<uint8_t>& plain) {
  plain.clear();
  if (scrambled.size() % 4 != 0) return false;
  plain.reserve(scrambled.size() / 4);
  for (size_t k = 0; k < scrambled.size() / 4; ++k) {
    uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | scrambled[k * 4 + static_cast<size_t>(i)];
    // A signed division, as the file holds signed integers: -300 / 2 is -150, low byte 0x6A.
    const int32_t quotient = static_cast<int32_t>(bits) / static_cast<int32_t>(Multiplier(k));
    plain.push_back(static_cast<uint8_t>(static_cast<uint32_t>(quotient) & 0xFF));
  }
  return true;
}

bool EncryptFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!LoadBytes(path, bytes)) {
    Print("The file " + path + " could not be read; it was not scrambled.");
    return false;
  }
  if (SaveBytesSafely(path, ScrambleProfileBytes(bytes))) return true;
  Print("The file " + path + " could not be written; it was not scrambled.");
  return false;
}

bool DecryptFile(const std::string& path) {
  std::vector<uint8_t> bytes, plain;
  if (!LoadBytes(path, bytes) || !UnscrambleProfileBytes(bytes, plain)) {
    Print("The file " + path + " could not be read as a scrambled file; it is left as it is.");
    return false;
  }
  if (SaveBytesSafely(path, plain)) return true;
  Print("The file " + path + " could not be written; it is left as it is.");
  return false;
}

bool IsProfileNameAllowed(const String& name) {
  if (name.empty() || name[0] == u'.') return false;
  for (char16_t c : name) {
    // A unit beyond one byte would lose its high bits in the file name ("\u012F" is "/").
    if (c < 32 || c > 255 || c == u'/' || c == u'\\') return false;
  }
  return true;
}

namespace {

// The letter of exactly that character, null when the font has none (GetLetter would give the
// space instead).
LetterPtr ExactLetter(const FontPtr& font, char16_t c) {
  const String wanted(1, c);
  for (const LetterPtr& letter : *font->letters)
    if (letter && letter->char_ == wanted) return letter;
  return nullptr;
}

// The plain letter of an accented Latin-1 letter ("\u00E9" gives "e"); 0 when it has none.
char16_t PlainLetter(char16_t c) {
  static const char16_t kPlain[] =  // U+00C0 .. U+00FF
      u"AAAAAAACEEEEIIII" u"DNOOOOOxOUUUUYTs" u"aaaaaaaceeeeiiii" u"dnooooo/ouuuuyty";
  if (c < 0xC0 || c > 0xFF) return 0;
  const char16_t plain = kPlain[c - 0xC0];
  return plain == u'x' || plain == u'/' ? 0 : plain;
}

LetterPtr ShownLetter(const FontPtr& font, char16_t c) {
  if (LetterPtr letter = ExactLetter(font, c)) return letter;
  const char16_t lower = LowerChar(c);
  if (LetterPtr letter = ExactLetter(font, lower)) return letter;
  if (const char16_t plain = PlainLetter(c)) {
    if (LetterPtr letter = ExactLetter(font, plain)) return letter;
    if (LetterPtr letter = ExactLetter(font, LowerChar(plain))) return letter;
  }
  return nullptr;
}

// A name read from a file name or a file keeps one unit per byte; when its bytes above 127
// spell UTF-8 (as a name made by hand on this system does), the name is read as UTF-8, so that
// "\u00CE\u00A9mega" is the one capital omega and "mega", not two letters.
String AsWritten(const String& name) {
  bool wide = false;
  for (size_t i = 0; i < name.size();) {
    const char16_t c = name[i];
    if (c > 0xFF) return name;
    size_t follow = 0;
    if (c < 0x80) follow = 0;
    else if (c >= 0xC2 && c <= 0xDF) follow = 1;
    else if (c >= 0xE0 && c <= 0xEF) follow = 2;
    else if (c >= 0xF0 && c <= 0xF4) follow = 3;
    else return name;
    if (i + follow >= name.size()) return name;
    for (size_t k = 1; k <= follow; ++k)
      if (name[i + k] < 0x80 || name[i + k] > 0xBF) return name;
    wide = wide || follow > 0;
    i += follow + 1;
  }
  return wide ? FromUtf8(ToPath(name)) : name;
}

float Advance(const LetterPtr& letter) { return letter && letter->dim ? letter->dim->width : 0.0f; }

}  // namespace

String ShownName(const String& name, const FontPtr& font, float width, bool* cut) {
  if (cut) *cut = false;
  if (!font) return name;
  String shown;
  std::vector<float> ends;  // the width after each character shown
  float total = 0.0f;
  const bool bounded = width > 0.0f;
  for (char16_t c : AsWritten(name)) {
    LetterPtr letter;
    if (c == u' ') {
      letter = font->GetLetter(u" ");
    } else if ((letter = ShownLetter(font, c))) {
      c = letter->char_[0];
    } else {
      // The mark in its place, as wide as the font draws it: its own "?" or, in a font without
      // one, the space that the screen draws the menu font's mark in.
      c = kMissingLetterMark;
      letter = font->GetLetter(String(1, c));
    }
    shown.push_back(c);
    total += Advance(letter);
    ends.push_back(total);
    if (bounded && total > width) break;
  }
  if (!bounded || total <= width) return shown;
  if (cut) *cut = true;
  const LetterPtr dot = ExactLetter(font, u'.');
  const String dots = dot ? String(u"...") : String();
  const float room = width - 3.0f * Advance(dot);
  size_t keep = shown.size();
  while (keep > 0 && ends[keep - 1] > room) --keep;
  // No space just before the dots: they belong to the last letter.
  while (keep > 0 && shown[keep - 1] == u' ') --keep;
  return shown.substr(0, keep) + dots;
}

// ---- TProfile ----------------------------------------------------------------------------------

ProfilePtr TProfile::Read(const std::string& path, std::string& why) {
  auto loaded = std::make_shared<TProfile>();
  loaded->path = path;
  loaded->name = FromPath(StripExt(StripDir(path)));
  loaded->tscFile = CreateTSCFile();
  std::vector<uint8_t> bytes;
  // The file as the game last saved it: the bytes of a save still on its way, or of one that
  // failed and is owed, are newer than the disk's. Nothing waits for the disk.
  if (!NewestSaveOf(path, bytes) && !LoadProfileBytes(path, bytes, why)) return nullptr;
  return ProfileFromBytes(bytes, loaded->tscFile, why) ? loaded : nullptr;
}

ProfilePtr TProfile::Create(const std::string& path) {
  std::string why;
  ProfilePtr loaded = Read(path, why);
  if (!loaded) Print("The profile " + path + " could not be read (" + why + "); it is left as it is.");
  return loaded;
}

bool TProfile::HandNew(const std::string& path, const String& portalName,
                       const std::function<void(TProfile&)>& firstKeys, SaveOutcome written) {
  TProfile made;
  made.path = path;
  made.tscFile = CreateTSCFile();
  CreateTSCGroup(made.tscFile, u"", kProfileGroup);
  SetTSCStringKey(made.tscFile, kProfileGroup, kPortalKey, portalName, 0);
  if (firstKeys) firstKeys(made);
  if (!MayWriteUserFolder(ProfileWhat(path), path)) return false;
  // A profile's path ends in the name its folder listed: written where that name is. One that
  // could not be made is not tried again: the player was told, and may choose another name.
  SaveInTurn(
      path, ScrambledText(made.tscFile), true,
      [path, written = std::move(written)](int cause) {
        if (cause != 0) TellUnwritten(path, cause);
        if (written) written(cause);
      },
      false);
  return true;
}

bool TProfile::CreateNew(const std::string& path, const String& portalName,
                         const std::function<void(TProfile&)>& firstKeys) {
  int cause = EIO;
  if (!HandNew(path, portalName, firstKeys, [&cause](int c) { cause = c; })) return false;
  FinishSavesOf(path);
  return cause == 0;
}

void TProfile::SetNumber(const String& key, int32_t value) {
  SetTSCNumberKey(tscFile, kProfileGroup, key, static_cast<float>(value), 0);
}

int32_t TProfile::GetNumber(const String& key) const {
  return SaturatedInt(GetTSCNumberKey(tscFile, kProfileGroup, key, 0));
}

void TProfile::SetString(const String& key, const String& value) {
  SetTSCStringKey(tscFile, kProfileGroup, key, value, 0);
}

String TProfile::GetString(const String& key) const {
  return GetTSCStringKey(tscFile, kProfileGroup, key, 0);
}

void TProfile::SetList(const String& key, const TListPtr<String>& items) {
  // Exact names here: the store's own lookups ignore letter case, which would fill a key that
  // differs from this one only in case.
  for (const TSCKeyPtr& old : *tscFile->keys) {
    if (old->name == key) {
      tscFile->keys->Remove(old);
      break;
    }
  }
  if (!items || items->IsEmpty()) return;
  TSCKeyPtr list = CreateTSCKey(tscFile, kProfileGroup, key);
  for (const String& item : *items) {
    if (list->count == TSC_MAX_VALUES) break;  // a key holds no more values
    const size_t slot = static_cast<size_t>(list->count++);
    list->values[slot] = item;
    list->types[slot] = TSC_VALUE_STRING;
  }
}

TListPtr<String> TProfile::GetList(const String& key) const {
  auto items = CreateList<String>();
  for (const TSCKeyPtr& found : *tscFile->keys) {
    if (found->name != key) continue;
    const int32_t count = std::clamp<int32_t>(found->count, 0, TSC_MAX_VALUES);
    for (int32_t i = 0; i < count; ++i) items->AddLast(found->values[static_cast<size_t>(i)]);
    break;
  }
  return items;
}

bool TProfile::Save() const {
  if (!MayWriteUserFolder(ProfileWhat(path), path)) return false;
  // A profile's path ends in the name its folder listed: written where that name is.
  return SaveInTurn(path, ScrambledText(tscFile), true, ProfileSaved(path));
}

std::vector<uint8_t> TProfile::FileBytes() const { return ScrambledText(tscFile); }

ProfileSavesTogether::ProfileSavesTogether() { ++g_keysSetTogether; }

bool ProfileSavesTogether::Open() { return g_keysSetTogether > 0; }

ProfileSavesTogether::~ProfileSavesTogether() {
  if (--g_keysSetTogether > 0 || !g_saveWaitsForTheGroup) return;
  g_saveWaitsForTheGroup = false;
  if (profile) profile->SaveProfile();
}

// ---- TProfileManager ---------------------------------------------------------------------------

ProfileManagerPtr TProfileManager::Create(const std::string& folder, const std::string& extension) {
  auto manager = std::make_shared<TProfileManager>();
  manager->portalName = GamePortalName();
  manager->directory = folder;
  manager->extension = extension;
  manager->UpdateList();
  return manager;
}

int32_t TProfileManager::UpdateList() {
  Scan(std::string());
  return 0;
}

namespace {
// Whether the folder a change of `changed` was made in still stands at its path: the locked
// folder it lies in, looked at now, or no locked folder at all.
bool FolderOfTheChangeStands(const std::string& changed) {
  const int state = LockedFolderStateOf(changed);
  return state == FOLDER_STILL_THERE || state == FOLDER_NOT_LOCKED;
}
}  // namespace

bool TProfileManager::Scan(const std::string& changed) {
  // After a change, only the folder it was made in is read: it is looked at before and after
  // the reading, and what was read while another folder stood at its path is let go (one moved
  // away and back in between is taken for itself).
  const auto stands = [&changed] { return changed.empty() || FolderOfTheChangeStands(changed); };
  if (!stands()) return false;
  // The folder is the game's own path; the names it lists are taken as they are.
  const std::string folder = ResolvePath(directory);
  PathsAsWritten asListed;
  DirPtr dir = ReadDir(folder);
  if (!dir) {
    if (!stands()) return false;
    RuntimeError("Failed to read profiles directory");
  }
  std::vector<ProfilePtr> listed;
  // File name order, so the same folder always makes the same profile current.
  std::vector<std::string> entries;
  for (std::string entry = NextFile(dir); !entry.empty(); entry = NextFile(dir))
    entries.push_back(entry);
  std::sort(entries.begin(), entries.end());
  std::vector<UnreadableProfile> unreadable;
  for (const std::string& entry : entries) {
    const std::string file = folder + "/" + entry;
    if (!IsProfileFileName(entry)) continue;
    if (!RegularFile(file)) {
      unreadable.push_back({file, "it is not a file", false, std::string(), false});
      continue;
    }
    // An empty file is no profile, and no damaged one either: it is left alone.
    if (KeptFileState(file) == KEPTFILE_EMPTY) continue;
    std::string why;
    ProfilePtr found = TProfile::Read(file, why);
    if (!found) {
      unreadable.push_back({file, why, true, std::string(), false});
      continue;
    }
    if (found->isValid() != 0) listed.push_back(found);
  }
  CloseDir(dir);
  if (!stands()) return false;
  KeepUnreadableProfilesAside(unreadable);
  profiles->Clear();
  for (ProfilePtr& p : listed) profiles->AddLast(std::move(p));
  Print(portalName);
  profiles->RemoveIf([this](const ProfilePtr& p) {
    try {
      return p->GetString(kPortalKey) != portalName;
    } catch (const TextError&) {
      Print("167");
      return false;
    }
  });
  if (!profiles->IsEmpty()) current = profiles->First();
  return true;
}

void TProfileManager::RescanAfterChange(const std::string& changed) {
  if (Scan(changed)) return;
  // The folder the change was made in is gone from its path: the list keeps the profiles read
  // before, as the change left them, in file name order, the first current as after a scan.
  profiles->Sort([](const ProfilePtr& a, const ProfilePtr& b) {
    return StripDir(a->path) < StripDir(b->path);
  });
  if (!profiles->IsEmpty()) current = profiles->First();
}

ProfilePtr TProfileManager::Find(const String& name) const {
  for (const ProfilePtr& p : *profiles)
    if (p->name == name) return p;
  return nullptr;
}

bool TProfileManager::IsProfileFileName(const std::string& entry) const {
  return entry.find('.') != std::string::npos && ExtractExt(entry) == extension;
}

bool TProfileManager::FolderHolds(const std::string& fileName, const std::string& except) const {
  std::vector<std::string> names;
  DirPtr dir = ReadDir(ResolvePath(directory));
  for (std::string entry = NextFile(dir); !entry.empty(); entry = NextFile(dir))
    names.push_back(std::move(entry));
  return NamesHold(names, fileName, except);
}

bool TProfileManager::NamesHold(const std::vector<std::string>& names, const std::string& fileName,
                                const std::string& except) const {
  const std::string wanted = LowerPath(fileName);
  for (const std::string& entry : names)
    if (entry != except && LowerPath(entry) == wanted && IsProfileFileName(entry)) return true;
  return false;
}

int32_t TProfileManager::DeleteProfile(const String& name) {
  ProfilePtr found = Find(name);
  if (!found) return 0;
  // The folder as the saver thread saw it once the file's saves were done (ChangeWaitsForTheDisk):
  // the main thread makes no call to a home that may not answer to look at it.
  if (!MayWriteUserFolder("the deletion of " + ProfileWhat(found->path), found->path)) {
    ChangeMade(found->path);
    return 0;
  }
  // A save still on its way would make the file again (the screen draws its frames while this
  // file's saves go on); one owed would too: none is tried again from now on.
  ReadyToChange(found->path);
  FinishSavesOf(found->path);
  // Only in the folder the game locked, and only while it stands where the game found it.
  const int change = DeleteFileInPlace(found->path);
  const int cause = errno;
  const bool deleted = change == CHANGE_MADE;
  std::vector<uint8_t> owed;
  if (deleted && DropOwedSave(found->path, owed)) NoteSaveWentThrough(found->path);
  if (!deleted) {
    ChangeMade(found->path);
    // The folder gone, what stands at its path now (if anything) is not the game's to list.
    if (change == CHANGE_FOLDER_GONE &&
        RefusedForAFolderGone("the deletion of " + ProfileWhat(found->path), found->path))
      return 0;
    Print("The profile " + found->path + " could not be deleted (" + CauseText(cause) + ").");
  }
  if (deleted) profiles->Remove(found);
  RescanAfterChange(found->path);
  return deleted ? 1 : 0;
}

int32_t TProfileManager::RenameProfile(const String& oldName, const String& newName) {
  return ChangeProfileName(oldName, newName) == kRenamed ? 1 : 0;
}

int32_t TProfileManager::ChangeProfileName(const String& oldName, const String& newName) {
  ProfilePtr found = Find(oldName);
  if (!found || !IsProfileNameAllowed(newName)) return kNameRefused;
  const std::string newFile = ToPath(newName) + "." + extension;
  std::string newPath;
  // The folder as the saver thread saw it (see DeleteProfile).
  if (!MayWriteUserFolder("the new name of " + ProfileWhat(found->path), found->path)) {
    ChangeMade(found->path);
    return kNotWritten;
  }
  // A save still on its way would make the file of the old name again (the screen draws its
  // frames while this file's saves go on); nor is an owed one tried again from now on.
  ReadyToChange(found->path);
  FinishSavesOf(found->path);
  // Another player's file (or a damaged or foreign one) is never replaced; a change of letter
  // case of the profile's own name is allowed.
  int change = CHANGE_FAILED;
  {
    // The old name is the one the folder listed; the new one was checked to be a plain name.
    PathsAsWritten asListed;
    // The folder as the saver thread listed it in its look: a home whose listing does not answer
    // holds that thread, never this one.
    std::vector<std::string> names;
    if (!FolderListedForTheChange(found->path, names)) {
      ChangeMade(found->path);
      Print("The profile " + found->path + " could not be renamed to " + newFile +
            ": its folder could not be listed.");
      return kNotWritten;
    }
    if (NamesHold(names, newFile, StripDir(found->path))) {
      ChangeMade(found->path);
      return kNameTaken;
    }
    newPath = ExtractDir(found->path) + "/" + newFile;
    // A file made under the new name since that listing is kept, and the name refused as taken;
    // the change is made only in the folder the game locked, while it stands where it was found.
    change = RenameFileInPlace(found->path, newFile);
  }
  if (change != CHANGE_MADE) {
    const int cause = errno;
    ChangeMade(found->path);
    if (change == CHANGE_NAME_TAKEN) return kNameTaken;
    if (change != CHANGE_FOLDER_GONE ||
        !RefusedForAFolderGone("the new name of " + ProfileWhat(found->path), found->path))
      Print("The profile " + found->path + " could not be renamed to " + newFile + " (" +
            CauseText(cause) + ").");
    return kNotWritten;
  }
  // A save of the old name that failed is owed under the new one: the player's progress goes
  // with the name.
  std::vector<uint8_t> owed;
  if (DropOwedSave(found->path, owed)) {
    NoteSaveWentThrough(found->path);
    SaveInTurn(newPath, std::move(owed), true, ProfileSaved(newPath));
  }
  ChangeMade(found->path);
  const std::string oldPath = found->path;
  found->name = newName;
  found->path = newPath;
  RescanAfterChange(oldPath);
  return kRenamed;
}

bool TProfileManager::ProfileSaving(const String& name) const {
  ProfilePtr found = Find(name);
  return found && SavesPendingOf(found->path);
}

bool TProfileManager::ChangeWaitsForTheDisk(const String& name) const {
  ProfilePtr found = Find(name);
  return found && !ReadyToChange(found->path);
}

int32_t TProfileManager::SelectProfile(const String& name) {
  ProfilePtr found = Find(name);
  if (!found) return 0;
  current = found;
  return 1;
}

int32_t TProfileManager::NewProfile(const String& name,
                                    const std::function<void(TProfile&)>& firstKeys) {
  int32_t answer = kNotWritten;
  const int32_t begun = BeginNewProfile(name, firstKeys, [&answer](int32_t a) { answer = a; });
  if (begun != kWriting) return begun;
  FinishSavesOf(ResolvePath(directory) + "/" + ToPath(name) + "." + extension);
  return answer;
}

int32_t TProfileManager::BeginNewProfile(const String& name,
                                         const std::function<void(TProfile&)>& firstKeys,
                                         std::function<void(int32_t)> answered) {
  if (!IsProfileNameAllowed(name)) return kNameRefused;
  // Any profile file of that name counts, listed or not: a profile of another portal, a damaged
  // one, or one differing only in letter case (the font shows no capitals, so the two could not
  // be told apart). A file the scan would not take for a profile ("DORA.DAT") takes no name.
  // An empty file of exactly that name is no profile: it is kept aside (as any file the game
  // cannot read) so that the new profile can have its name, and nothing of it is lost.
  const std::string fileName = ToPath(name) + "." + extension;
  const std::string path = ResolvePath(directory) + "/" + fileName;
  if (!MayWriteUserFolder(ProfileWhat(path), path)) return kNotWritten;
  // The new file is made under exactly its own name, never over one that differs in case.
  PathsAsWritten asNamed;
  const bool emptyFile = KeptFileState(path) == KEPTFILE_EMPTY && !FolderHolds(fileName, fileName);
  if (Find(name) || (!emptyFile && FolderHolds(fileName, std::string()))) return kNameTaken;
  std::string movedTo;
  if (emptyFile) {
    if (!MoveFileAside(path, movedTo)) return kNameTaken;
    TellMaintainer("The empty file " + path + " was moved to " + movedTo +
                   " to make way for the new profile of its name.");
  }
  // The manager lives as long as the game; the answer comes on the main thread once the saver
  // has written the file (at once where saves are written at once).
  const bool handed = TProfile::HandNew(
      path, portalName, firstKeys, [this, name, path, answered = std::move(answered)](int cause) {
        // Listed from the folder it was written in: one gone from its path since is no longer
        // the game's to write in, nor is what stands there now its to list.
        int32_t answer = kNotWritten;
        if (cause == 0 && Scan(path)) answer = SelectProfile(name);
        if (answered) answered(answer);
      });
  return handed ? kWriting : kNotWritten;
}

TListPtr<String> TProfileManager::GetProfilesList() const {
  auto names = CreateList<String>();
  for (const ProfilePtr& p : *profiles) names->AddLast(p->name);
  return names;
}

bool TProfileManager::SaveProfile() {
  if (!current) return false;
  if (g_keysSetTogether > 0) {
    g_saveWaitsForTheGroup = true;
    return true;
  }
  return current->Save();
}

void TProfileManager::SetNumber(const String& key, int32_t value, int32_t saveNow) {
  if (!current) return;
  current->SetNumber(key, value);
  if (saveNow != 0) SaveProfile();
}

int32_t TProfileManager::GetNumber(const String& key) const {
  return current ? current->GetNumber(key) : 0;
}

void TProfileManager::SetString(const String& key, const String& value, int32_t saveNow) {
  if (!current) return;
  current->SetString(key, value);
  if (saveNow != 0) SaveProfile();
}

int32_t TProfileManager::GetCount(const String& key, int32_t most) const {
  return std::clamp(GetNumber(key), 0, std::max(most, 0));
}

String TProfileManager::GetString(const String& key) const {
  return current ? current->GetString(key) : String(u"0");
}

void TProfileManager::SetList(const String& key, const TListPtr<String>& items, int32_t saveNow) {
  if (!current) return;
  current->SetList(key, items);
  if (saveNow != 0) SaveProfile();
}

TListPtr<String> TProfileManager::GetList(const String& key) const {
  return current ? current->GetList(key) : nullptr;
}

void ForgetUnreadableProfilesTold() { ToldUnreadable().clear(); }
