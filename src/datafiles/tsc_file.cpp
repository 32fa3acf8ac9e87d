#include "datafiles/tsc_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "datafiles/tsc_texts.h"
#include "platform/common/errors.h"
#include "platform/numbers/whole_number.h"

namespace {

bool ValidIndex(int index) { return index >= 0 && index < TSC_MAX_VALUES; }

// A double narrowed to the nearest float, with values beyond the float range going to the
// largest float or to infinity as the hardware's rounding would.
float NarrowToFloat(double d) {
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);  // rounds to 2^128
    const float magnitude = std::fabs(d) >= overflow ? INFINITY : FLT_MAX;
    return d < 0 ? -magnitude : magnitude;
  }
  return static_cast<float>(d);
}

// A string value between double quotes, with a backslash before every backslash and quote.
String Quoted(const String& value) {
  String out;
  out.reserve(value.size() + 2);
  out += u'"';
  for (char16_t c : value) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  out += u'"';
  return out;
}

// One value as the lexer reads it back: strings quoted; numbers, and define values that read
// as numbers, bare; any other text (a define whose value was a string or a name, a slot never
// filled) as a string.
String ValueText(const TTSCKey& key, size_t slot) {
  const String& value = key.values[slot];
  if (key.types[slot] != TSC_VALUE_STRING && IsStringNumber(value)) return value;
  return Quoted(value);
}

}  // namespace

bool TSCSameName(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

int32_t SaturatedInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t HeldToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

float TSCNumberValue(const String& text) {
  // atof sees the low 8 bits of every character.
  return NarrowToFloat(ToDouble(FromPath(ToPath(text))));
}

String TSCNumberText(float value) {
  const double d = value;
  char buffer[512];
  if (std::isnan(d)) return u"0.00000000";  // no number text reads back as NaN
  if (std::isinf(d)) {
    // Plain digits beyond the float range read back as infinity.
    return FromPath(std::string(d < 0 ? "-1" : "1") + std::string(39, '0') + ".0");
  }
  std::snprintf(buffer, sizeof buffer, "%#.9g", d);
  if (!std::strchr(buffer, 'e')) return FromPath(buffer);
  if (std::fabs(d) >= 1.0) {
    // Every float this large is a whole number, written exactly.
    std::snprintf(buffer, sizeof buffer, "%.1f", d);
    return FromPath(buffer);
  }
  // Below 0.0001: the fewest decimals that read back as the same float.
  for (int decimals = 1; decimals <= 160; ++decimals) {
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, d);
    String text = FromPath(buffer);
    if (TSCNumberValue(text) == value) return text;
  }
  return FromPath(buffer);
}

namespace {

// A hash of a path and a name, equal for pairs that TSCSameName takes as the same (the path's
// hash, its length, then the folded name).
uint64_t NameHash(const TSCPath& path, const String& name) {
  const uint64_t h = (path.Hash() ^ (0x10000u + path.size())) * 1099511628211ull;
  return TSCPath::HashOn(h, name);
}

}  // namespace

TSCKeyPtr TTSCFile::IndexedKey(uint64_t hash, const TSCPath& path, const String& name) const {
  auto [first, last] = keyByName_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (it->second->path.Same(path) && TSCSameName(it->second->name, name))
      return it->second;
  return nullptr;
}

void TTSCFile::IndexKey(const TSCKeyPtr& key) {
  const uint64_t hash = NameHash(key->path, key->name);
  // The first key of a name answers for it.
  if (!IndexedKey(hash, key->path, key->name)) keyByName_.emplace(hash, key);
}

void TTSCFile::IndexKeys() {
  if (keyByNameStamp_.Follows(keys)) return;
  keyByName_.clear();
  keyByName_.reserve(static_cast<size_t>(keys->Count()));
  for (const TSCKeyPtr& key : *keys) IndexKey(key);
  keyByNameStamp_.Take(keys);
}

void TTSCFile::IndexKeyPaths() {
  if (keysByPathStamp_.Follows(keys)) return;
  keysByPath_.clear();
  for (const TSCKeyPtr& key : *keys) keysByPath_[key->path].push_back(key);
  keysByPathStamp_.Take(keys);
}

void TTSCFile::IndexGroups() {
  if (groupsByParentStamp_.Follows(groups)) return;
  groupsByParent_.clear();
  for (const TSCGroupPtr& group : *groups) groupsByParent_[group->parentPath].push_back(group);
  groupsByParentStamp_.Take(groups);
}

void TTSCFile::KeyAppended(const TSCKeyPtr& key) {
  if (keyByNameStamp_.OneBehind(keys)) {
    IndexKey(key);
    keyByNameStamp_.Take(keys);
  }
  if (keysByPathStamp_.OneBehind(keys)) {
    keysByPath_[key->path].push_back(key);
    keysByPathStamp_.Take(keys);
  }
}

TSCKeyPtr TTSCFile::ResolveKey(const TSCPath& path, const String& name) {
  IndexKeys();
  return IndexedKey(NameHash(path, name), path, name);
}

void TTSCFile::Load(const std::string& path) {
  Adopt([&] { return lexer->ReadSource(path); }, nullptr);
}

void TTSCFile::Load(const StreamPtr& stream) {
  Adopt([&] { return lexer->ReadSource(stream); }, nullptr);
}

void TTSCFile::LoadFromText(String source) {
  Adopt([&] { return std::move(source); }, nullptr);
}

namespace {

// Keeps of a text only the keys right inside the groups of some full paths (letter case folded),
// the first of each exact name of a path (a lookup finds the first; the others only stand in the
// file), and the first group of each of those paths and of the paths above them as the group
// record (the writer writes a path once, at its first group). Nothing else is handed on: a group
// on no way to a path is not even looked into.
class GroupKeeper : public TSCTaker {
 public:
  GroupKeeper(TTSCFile& file, const std::vector<TSCPath>& paths) : file_(file) {
    for (const TSCPath& path : paths) {
      String folded = Lower(path.Text());
      for (size_t cut = folded.find(u"::"); cut != String::npos; cut = folded.find(u"::", cut + 2))
        wanted_.try_emplace(folded.substr(0, cut), false);
      wanted_[std::move(folded)] = true;
    }
  }
  bool Group(const String& name, int32_t depth) override {
    const size_t at = static_cast<size_t>(depth);
    String folded = at == 0 ? Lower(name) : open_[at - 1].folded + u"::" + Lower(name);
    const auto found = wanted_.find(folded);
    if (found == wanted_.end()) return false;
    if (open_.size() <= at) open_.resize(at + 1);
    const TSCPath parent = at == 0 ? TSCPath() : open_[at - 1].path;
    auto [shared, made] = paths_.try_emplace(folded);
    if (made) {
      shared->second = TSCPath::Below(parent, name);
      file_.CreateGroup(parent, name);
    }
    open_[at] = Open{shared->second, std::move(folded), found->second};
    return true;
  }
  void Key(TSCKeyPtr key, int32_t depth) override {
    if (depth == 0 || !open_[static_cast<size_t>(depth) - 1].keys) return;
    const Open& group = open_[static_cast<size_t>(depth) - 1];
    bool added = false;
    names_[group.folded].Number(key->name, &added);
    if (!added) return;
    key->path = group.path;
    file_.keys->AddLast(std::move(key));
  }

 private:
  // A group open: its shared path, that path's folded text, and whether its keys are kept.
  struct Open {
    TSCPath path;
    String folded;
    bool keys = false;
  };
  TTSCFile& file_;
  std::unordered_map<String, bool> wanted_;   // each folded path on the way: whether it is kept
  std::unordered_map<String, TSCPath> paths_;  // the path of every group opened, by its folded text
  std::unordered_map<String, TSCNames> names_;  // of the keys kept, by their folded path
  std::vector<Open> open_;                      // the groups open, outermost first
};

}  // namespace

void TTSCFile::LoadGroupFromText(String source, const String& name) {
  LoadGroupsFromText(std::move(source), {TSCPath(name)});
}

void TTSCFile::LoadGroupsFromText(String source, const std::vector<TSCPath>& paths) {
  GroupKeeper keeper(*this, paths);
  Adopt([&] { return std::move(source); }, &keeper);
}

void TTSCFile::Read(String source, TSCTaker& taker) {
  Adopt([&] { return std::move(source); }, &taker);
}

void TTSCFile::Adopt(const std::function<String()>& read, TSCTaker* taker) {
  keys = CreateList<TSCKeyPtr>();
  groups = CreateList<TSCGroupPtr>();
  // The text is let go once read, whether or not it parsed.
  struct Done {
    TTSCLexer& lexer;
    ~Done() { lexer.Restart(); }
  } done{*lexer};
  lexer->Begin(read());
  // The tokens are taken as the parse needs them: a text's tokens at once took several times
  // its size. The lexer's errors come first wherever they stand, as when the whole text was cut
  // before the parse: past a parse error the rest of the text is still cut.
  bool lexerFailed = false;
  const TSCTokenSource source = [&](TTSCToken& token) {
    try {
      return lexer->Take(token);
    } catch (const TextError&) {
      lexerFailed = true;
      throw;
    }
  };
  try {
    parser->Parse(source, taker);
  } catch (const TextError&) {
    keys = CreateList<TSCKeyPtr>();
    groups = CreateList<TSCGroupPtr>();
    if (!lexerFailed) {
      TTSCToken token;
      while (lexer->Take(token)) {
      }
    }
    throw;
  }
  if (!taker) {
    keys = parser->keys;
    groups = parser->groups;
  }
}

bool TTSCFile::Save(const std::string& path) {
  return SaveBytesSafely(path, EncodeText(SaveToText()));
}

String TTSCFile::SaveToText() {
  String text;
  PathSet written;
  TListPtr<TSCGroupPtr> top = GetGroupList(TSCPath());
  for (const TSCGroupPtr& group : *top) WriteGroup(group, String(), 0, written, text);
  return text;
}

String TTSCFile::SaveGroup(const TSCGroupPtr& group, const String& indent) {
  String text;
  PathSet written;
  WriteGroup(group, indent, 0, written, text);
  return text;
}

void TTSCFile::WriteGroup(const TSCGroupPtr& group, const String& indent, size_t depth,
                          PathSet& written, String& out) {
  // Each full path is written once, at its first group, with every key and child of that path.
  // Writing it again for every group record of the path would say nothing new, and a text whose
  // group paths repeat at several depths would multiply: two chains of 24 nested groups with the
  // same names would write over a gigabyte.
  const TSCPath fullPath = GroupFullPath(*group);
  if (!written.insert(fullPath).second) return;
  // Everything goes into the one text: a group's text copied again at every level above it
  // would cost its depth times its size.
  const size_t tabs = std::min<size_t>(depth, TSC_MOST_INDENT);
  const size_t innerTabs = std::min<size_t>(depth + 1, TSC_MOST_INDENT);
  auto startLine = [&](size_t count) {
    out += indent;
    out.append(count, u'\t');
  };
  startLine(tabs);
  out += group->name;
  out += u"{\n";
  TListPtr<TSCKeyPtr> groupKeys = GetKeyList(fullPath);
  for (const TSCKeyPtr& key : *groupKeys) {
    startLine(innerTabs);
    out += key->name;
    out += u'=';
    const int32_t count = key->count < 0 ? 0 : std::min<int32_t>(key->count, TSC_MAX_VALUES);
    if (count == 0) out += u"\"\"";  // a key with no values still reads back as a key
    for (int32_t i = 0; i < count; ++i) {
      if (i > 0) out += u',';
      out += ValueText(*key, static_cast<size_t>(i));
    }
    out += u'\n';
  }
  TListPtr<TSCGroupPtr> children = GetGroupList(fullPath);
  for (const TSCGroupPtr& child : *children) WriteGroup(child, indent, depth + 1, written, out);
  startLine(tabs);
  out += u"}\n";
}

String MissingKeyLine(const String& path, const String& name) {
  return String(u"The key ") + path + u"::" + name + u" does not exist";
}

String TTSCFile::GetStringKey(const String& path, const String& name, int index) {
  TSCKeyPtr key = ResolveKey(path, name);
  if (!key) {
    Print(MissingKeyLine(path, name));
    return String();
  }
  if (!ValidIndex(index)) return String();
  // Read through the constant key: a slot never written is not made by reading it.
  return std::as_const(*key).values[static_cast<size_t>(index)];
}

float TTSCFile::GetNumberKey(const String& path, const String& name, int index) {
  TSCKeyPtr key = ResolveKey(path, name);
  if (!key) {
    Print(MissingKeyLine(path, name));
    return 0.0f;
  }
  if (!ValidIndex(index)) return 0.0f;
  return TSCNumberValue(std::as_const(*key).values[static_cast<size_t>(index)]);
}

void TTSCFile::SetKey(const TSCPath& path, const String& name, const String& value, int32_t kind,
                      int index) {
  if (!ValidIndex(index)) return;
  TSCKeyPtr key = ResolveKey(path, name);
  if (!key) {
    key = std::make_shared<TTSCKey>();
    key->path = path;
    key->name = name;
    keys->AddLast(key);
    KeyAppended(key);
  }
  key->values[static_cast<size_t>(index)] = value;
  key->types[static_cast<size_t>(index)] = kind;
  if (index + 1 > key->count) key->count = index + 1;
}

void TTSCFile::SetStringKey(const String& path, const String& name, const String& value,
                            int index) {
  SetKey(path, name, value, TSC_VALUE_STRING, index);
}

void TTSCFile::SetNumberKey(const String& path, const String& name, float value, int index) {
  SetKey(path, name, TSCNumberText(value), TSC_VALUE_NUMBER, index);
}

TListPtr<TSCKeyPtr> TTSCFile::GetKeyList(const TSCPath& path) {
  IndexKeyPaths();
  auto list = CreateList<TSCKeyPtr>();
  auto found = keysByPath_.find(path);
  if (found != keysByPath_.end())
    for (const TSCKeyPtr& key : found->second) list->AddLast(key);
  return list;
}

TListPtr<TSCGroupPtr> TTSCFile::GetGroupList(const TSCPath& parentPath) {
  IndexGroups();
  auto list = CreateList<TSCGroupPtr>();
  auto found = groupsByParent_.find(parentPath);
  if (found != groupsByParent_.end())
    for (const TSCGroupPtr& group : found->second) list->AddLast(group);
  return list;
}

TSCKeyPtr TTSCFile::CreateKey(const TSCPath& path, const String& name) {
  auto key = std::make_shared<TTSCKey>();
  key->path = path;
  key->name = name;
  keys->AddLast(key);
  KeyAppended(key);
  return key;
}

TSCGroupPtr TTSCFile::CreateGroup(const TSCPath& parentPath, const String& name) {
  auto group = std::make_shared<TTSCGroup>();
  group->parentPath = parentPath;
  group->name = name;
  groups->AddLast(group);
  if (groupsByParentStamp_.OneBehind(groups)) {
    groupsByParent_[parentPath].push_back(group);
    groupsByParentStamp_.Take(groups);
  }
  return group;
}

TSCFilePtr CreateTSCFile() { return std::make_shared<TTSCFile>(); }

int LoadTSCFile(const TSCFilePtr& file, const std::string& path) {
  file->Load(path);
  return 0;
}

int LoadTSCFile(const TSCFilePtr& file, const StreamPtr& stream) {
  file->Load(stream);
  return 0;
}

namespace {

// The text of a file the player keeps, read as LoadBoundedBytes reads it and handed to `take`;
// the outcome, `take` not called for one refused. A file that cannot be read at all raises the
// lexer's TextError.
int ReadTextUpTo(const std::string& path, int64_t mostBytes,
                 const std::function<void(String text)>& take) {
  std::vector<uint8_t> bytes;
  const int outcome = LoadBoundedBytes(path, mostBytes, bytes);
  if (outcome == LOAD_READ) {
    String text = DecodeText(bytes);
    std::vector<uint8_t>().swap(bytes);  // the text holds all the lexer needs
    take(std::move(text));
    return LOAD_READ;
  }
  // An unreadable source says what the lexer says of one.
  if (outcome == LOAD_NOT_OPENED) throw TextError(u"ERROR: Cannot read the file " + FromPath(path));
  return outcome;
}

}  // namespace

int LoadTSCFileUpTo(const TSCFilePtr& file, const std::string& path, int64_t mostBytes) {
  file->LoadFromText(String());
  return ReadTextUpTo(path, mostBytes, [&](String text) { file->LoadFromText(std::move(text)); });
}

int LoadTSCGroupsUpTo(const TSCFilePtr& file, const std::string& path, int64_t mostBytes,
                      const std::vector<TSCPath>& groups) {
  file->LoadFromText(String());
  return ReadTextUpTo(path, mostBytes,
                      [&](String text) { file->LoadGroupsFromText(std::move(text), groups); });
}

int ReadTSCFileUpTo(TSCTaker& taker, const std::string& path, int64_t mostBytes) {
  return ReadTextUpTo(path, mostBytes,
                      [&](String text) { CreateTSCFile()->Read(std::move(text), taker); });
}

int SaveTSCFile(const TSCFilePtr& file, const std::string& path) {
  file->Save(path);
  return 0;
}

String GetTSCStringKey(const TSCFilePtr& file, const String& path, const String& name,
                       int index) {
  return file->GetStringKey(path, name, index);
}

float GetTSCNumberKey(const TSCFilePtr& file, const String& path, const String& name, int index) {
  return file->GetNumberKey(path, name, index);
}

int32_t GetTSCWholeNumberKey(const TSCFilePtr& file, const String& path, const String& name,
                             int index) {
  return WholeNumber(GetTSCNumberKey(file, path, name, index));
}

int SetTSCStringKey(const TSCFilePtr& file, const String& path, const String& name,
                    const String& value, int index) {
  file->SetStringKey(path, name, value, index);
  return 0;
}

int SetTSCNumberKey(const TSCFilePtr& file, const String& path, const String& name, float value,
                    int index) {
  file->SetNumberKey(path, name, value, index);
  return 0;
}

TListPtr<TSCKeyPtr> GetTSCKeyList(const TSCFilePtr& file, const TSCPath& path) {
  return file->GetKeyList(path);
}

TListPtr<TSCGroupPtr> GetTSCGroupList(const TSCFilePtr& file, const TSCPath& parentPath) {
  return file->GetGroupList(parentPath);
}

bool HasTopTSCGroup(const TSCFilePtr& file, const std::function<bool(const String& name)>& named) {
  // Through the groups themselves: a list of the top ones, and the index it takes, would cost
  // a text of countless groups far more than its size.
  for (const TSCGroupPtr& group : *file->groups)
    if (group->parentPath.empty() && named(group->name)) return true;
  return false;
}

bool HasTopTSCGroup(const TSCFilePtr& file, const String& name) {
  return HasTopTSCGroup(file, [&name](const String& group) { return TSCSameName(group, name); });
}

bool TSCReaderTakes(const std::function<int()>& read, int64_t mostBytes, std::string& why) {
  try {
    const int outcome = read();
    why = LoadOutcomeText(outcome, mostBytes);
    return outcome == LOAD_READ;
  } catch (const TextError& error) {
    why = error.what();
    return false;
  }
}

bool TSCReaderTakes(int (*read)(const TSCFilePtr& into, const std::string& path),
                    const std::string& path, int64_t mostBytes, std::string& why) {
  return TSCReaderTakes([&] { return read(CreateTSCFile(), path); }, mostBytes, why);
}

TSCKeyPtr CreateTSCKey(const TSCFilePtr& file, const TSCPath& path, const String& name) {
  return file->CreateKey(path, name);
}

TSCGroupPtr CreateTSCGroup(const TSCFilePtr& file, const TSCPath& parentPath,
                           const String& name) {
  return file->CreateGroup(parentPath, name);
}
