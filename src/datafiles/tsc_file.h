// The key/group store: one key/group text file in memory, its lookups by group path, key name
// and value index, and its writer.
//
// Paths: a key is addressed by the full path of its group ("Settings::Level") and its name; keys
// outside every group have the empty path. Every path and name comparison folds ASCII letters
// only; the first match in list order wins.
//
// Lookups go through an index of the lists by folded name, so reading a whole file costs its
// size, not its square. The index follows every change made through the store; a change made to
// `keys` or `groups` directly is seen at the next lookup, which then indexes the lists afresh. A
// key's path and name, and a group's parent path, are not changed once it is in the store.
//
// GetKeyList/GetGroupList (and GetTSCKeyList/GetTSCGroupList) give a new list that only the
// caller holds: keep it in a variable before walking it. A range-for over
// `*GetTSCGroupList(...)` would walk a list that is already freed.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "datafiles/tsc_lexer.h"
#include "datafiles/tsc_parser.h"
#include "platform/common/list.h"
#include "platform/common/text.h"
#include "platform/files/files.h"

class TTSCFile {
 public:
  ~TTSCFile() = default;

  TSCLexerPtr lexer = std::make_shared<TTSCLexer>();
  TSCParserPtr parser = std::make_shared<TTSCParser>();
  // The keys and groups of the last successful load, then those created since.
  TListPtr<TSCKeyPtr> keys = CreateList<TSCKeyPtr>();
  TListPtr<TSCGroupPtr> groups = CreateList<TSCGroupPtr>();

  TSCKeyPtr ResolveKey(const TSCPath& path, const String& name);
  // Replaces the whole content with the text of a file or a stream. Errors of the text (and a
  // source that cannot be read) raise TextError and leave the store empty.
  void Load(const std::string& path);
  void Load(const StreamPtr& stream);
  // Loads an already decoded text (taken over: a text passed as a temporary is not copied).
  void LoadFromText(String source);
  // As LoadFromText, but keeping only the groups outside every other named `name` (as lookups
  // compare names) and the keys right inside them: the first such group as the group record,
  // and of their keys the first of each exact name. Lookups of those keys, the key lists of that
  // group and the text the store writes answer as after a whole load, but for the keys of other
  // groups and the later keys of a name (which no lookup finds); the text read costs what is
  // kept of it, whatever else it holds. The same errors as LoadFromText.
  void LoadGroupFromText(String source, const String& name);
  // As LoadGroupFromText, for the groups of any of the full `paths` ("Settings::Level"): of each
  // path the keys right inside its groups, and a group record for the first group of each path
  // and of each path above one ("Settings"). Groups on the way to no path are not looked into.
  void LoadGroupsFromText(String source, const std::vector<TSCPath>& paths);
  // Reads an already decoded text into `taker` instead of the store (left empty), with the
  // errors of LoadFromText and this store's defines.
  void Read(String source, TSCTaker& taker);
  // Writes the whole content (safely: temporary file, then rename). False when it failed.
  bool Save(const std::string& path);
  // The text that Save writes.
  String SaveToText();
  // The text of one group and everything below it. A full path is written once, at its first
  // group record, with every key and child group of that path (letter case folded as in
  // lookups), so the text reads back answering every lookup as the store does. Each level
  // below the group is indented by one more TAB, up to TSC_MOST_INDENT of them: deeper groups
  // (which no file of the game has) take no more, so that the text grows with the content and
  // not with its depth times its lines; the reader ignores the TABs either way.
  String SaveGroup(const TSCGroupPtr& group, const String& indent);
  // A missing key prints "The key PATH::NAME does not exist" and gives "" / 0.
  String GetStringKey(const String& path, const String& name, int index);
  float GetNumberKey(const String& path, const String& name, int index);
  // Indices outside 0..999 are ignored by the setters and read as "" / 0 by the getters.
  void SetStringKey(const String& path, const String& name, const String& value,
                    int index);
  void SetNumberKey(const String& path, const String& name, float value, int index);
  TListPtr<TSCKeyPtr> GetKeyList(const TSCPath& path);
  TListPtr<TSCGroupPtr> GetGroupList(const TSCPath& parentPath);
  TSCKeyPtr CreateKey(const TSCPath& path, const String& name);
  TSCGroupPtr CreateGroup(const TSCPath& parentPath, const String& name);

 private:
  void SetKey(const TSCPath& path, const String& name, const String& value, int32_t kind,
              int index);
  // Parses the text that `read` gives as the lexer cuts it, and takes its keys and groups (or
  // hands them to `taker`, when one is given). An error leaves the store empty.
  void Adopt(const std::function<String()>& read, TSCTaker* taker);
  using PathSet = std::unordered_set<TSCPath, TSCPathHash, TSCPathSame>;
  // SaveGroup into `out` (its lines indented by `indent` and `depth` more TABs, at most
  // TSC_MOST_INDENT in all), skipping the full paths already in `written`, and adding its own.
  void WriteGroup(const TSCGroupPtr& group, const String& indent, size_t depth, PathSet& written,
                  String& out);
  // The index brought up to date with the lists (made afresh when one changed from outside).
  void IndexKeys();
  void IndexKeyPaths();
  void IndexGroups();
  void IndexKey(const TSCKeyPtr& key);
  // The key the name index holds for a path and a name of that hash; null when none.
  TSCKeyPtr IndexedKey(uint64_t hash, const TSCPath& path, const String& name) const;
  // `keys` just had `key` appended: the index takes it when it was up to date before.
  void KeyAppended(const TSCKeyPtr& key);

  // The first key of each folded path and name, by a hash of them (pairs of the same hash each
  // have their entry); the keys of each folded path, made at the first list of keys, and the
  // groups of each folded parent path, in list order. Each with the stamp of the list it follows.
  std::unordered_multimap<uint64_t, TSCKeyPtr> keyByName_;
  TListStamp<TSCKeyPtr> keyByNameStamp_;
  std::unordered_map<TSCPath, std::vector<TSCKeyPtr>, TSCPathHash, TSCPathSame> keysByPath_;
  TListStamp<TSCKeyPtr> keysByPathStamp_;
  std::unordered_map<TSCPath, std::vector<TSCGroupPtr>, TSCPathHash, TSCPathSame> groupsByParent_;
  TListStamp<TSCGroupPtr> groupsByParentStamp_;
};
using TSCFilePtr = std::shared_ptr<TTSCFile>;

// The number text the store keeps for a value: "%#.9g", but in plain digits where that form
// would use an exponent (so that the lexer reads it back as the same float).
String TSCNumberText(float value);
// The value of a number text: C atof on the low 8 bits of each character, narrowed to float.
float TSCNumberValue(const String& text);
// A number of a store as a whole number: cut toward zero and held at the int range (a float
// beyond it has no defined conversion); NaN gives 0.
int32_t SaturatedInt(float value);
// A whole number held at the int range. Every sum and product of counts read from a file is made
// in 64 bits and held here: a saved count at its limit must neither overflow nor wrap to a
// negative score that would then be saved.
int32_t HeldToInt(int64_t value);
// a + b, held at the int range (both terms far inside int64, so the sum itself is exact).
inline int32_t SaturatedSum(int64_t a, int64_t b) { return HeldToInt(a + b); }
// ASCII-only case-insensitive equality of two texts.
bool TSCSameName(const String& a, const String& b);

TSCFilePtr CreateTSCFile();
int LoadTSCFile(const TSCFilePtr& file, const std::string& path);
int LoadTSCFile(const TSCFilePtr& file, const StreamPtr& stream);
// Loads a key/group file that the player keeps or brings (options, hiscores, a custom level)
// when it is a plain file on a disk of at most `mostBytes`, read as LoadBoundedBytes reads:
// LOAD_READ; or LOAD_TOO_LARGE / LOAD_NOT_ON_DISK, nothing raised and the store left empty, for a
// file refused for its size or its kind (LoadOutcomeText says why). Errors of the text, and a
// file that cannot be read at all, raise TextError as Load does.
int LoadTSCFileUpTo(const TSCFilePtr& file, const std::string& path, int64_t mostBytes);
// The same, keeping only the keys of the groups of `groups` (see LoadGroupsFromText): a reader
// that looks up nothing else reads a file of any shape at the cost of what it keeps.
int LoadTSCGroupsUpTo(const TSCFilePtr& file, const std::string& path, int64_t mostBytes,
                      const std::vector<TSCPath>& groups);
// The same file read into `taker` (see TSCTaker): only what it keeps stays once read.
int ReadTSCFileUpTo(TSCTaker& taker, const std::string& path, int64_t mostBytes);
int SaveTSCFile(const TSCFilePtr& file, const std::string& path);
// The line a lookup prints of a key that is not there.
String MissingKeyLine(const String& path, const String& name);
String GetTSCStringKey(const TSCFilePtr& file, const String& path, const String& name,
                       int index = 0);
float GetTSCNumberKey(const TSCFilePtr& file, const String& path, const String& name,
                      int index = 0);
// GetTSCNumberKey cut to a whole number as the game's whole numbers take it (WholeNumber: cut
// toward zero; outside the int range or not a number at all, 0).
int32_t GetTSCWholeNumberKey(const TSCFilePtr& file, const String& path, const String& name,
                             int index = 0);
int SetTSCStringKey(const TSCFilePtr& file, const String& path, const String& name,
                    const String& value, int index = 0);
int SetTSCNumberKey(const TSCFilePtr& file, const String& path, const String& name, float value,
                    int index = 0);
TListPtr<TSCKeyPtr> GetTSCKeyList(const TSCFilePtr& file, const TSCPath& path);
TListPtr<TSCGroupPtr> GetTSCGroupList(const TSCFilePtr& file, const TSCPath& parentPath);
// Whether a group outside every other has a name that `named` takes (a file the player keeps is
// one of its kind only with its kind's group).
bool HasTopTSCGroup(const TSCFilePtr& file, const std::function<bool(const String& name)>& named);
// Whether such a group is named `name` (as lookups compare names).
bool HasTopTSCGroup(const TSCFilePtr& file, const String& name);
// Whether `read`, the reader of one kind of file the player keeps (a LoadTSCFileUpTo with the
// kind's bound `mostBytes` and checks of its own, raising TextError), takes the file at `path`.
// False, with `why` saying why not, otherwise.
bool TSCReaderTakes(int (*read)(const TSCFilePtr& into, const std::string& path),
                    const std::string& path, int64_t mostBytes, std::string& why);
// The same for a reader that needs no store: `read` reads the file and gives its outcome.
bool TSCReaderTakes(const std::function<int()>& read, int64_t mostBytes, std::string& why);
TSCKeyPtr CreateTSCKey(const TSCFilePtr& file, const TSCPath& path, const String& name);
TSCGroupPtr CreateTSCGroup(const TSCFilePtr& file, const TSCPath& parentPath,
                           const String& name);
