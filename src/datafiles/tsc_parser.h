// The key/group text format, grammar: token lists become keys, groups and defines.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "datafiles/tsc_lexer.h"
#include "platform/common/list.h"
#include "platform/common/text.h"

// The most values one key holds, and the deepest nesting of groups.
constexpr int TSC_MAX_VALUES = 1000;
constexpr int TSC_MAX_DEPTH = 1000;
// The most TABs the writer puts before a line, whatever its depth.
constexpr int TSC_MOST_INDENT = 16;

// Value kinds of a key.
enum TSCValueKind : int32_t {
  TSC_VALUE_DEFINE = 0,  // taken from a define (or a slot never filled)
  TSC_VALUE_NUMBER = 1,
  TSC_VALUE_STRING = 2,
};

// The full path of a group: its name at top level, else the parent's path + "::" + its name.
// A path is shared, not copied: every key of a group and every child group holds the group's own
// path, which holds its parent's, so a path costs its last name once however deep or long it
// is (a copy per key and per level costs the square of the depth and of the names' length).
// A path given as a whole text ("Settings::Level") is one piece; it equals the path of the group
// Level inside Settings all the same. Comparisons fold ASCII letters only.
class TSCPath {
 public:
  TSCPath() = default;  // the empty path: outside every group
  TSCPath(const String& text);    // NOLINT(google-explicit-constructor): paths are given as text
  TSCPath(const char16_t* text);  // NOLINT(google-explicit-constructor)
  // The path of a group `name` inside the group whose path is `parent`.
  static TSCPath Below(const TSCPath& parent, const String& name);

  // The whole text, made on each call (its length's cost).
  String Text() const;
  operator String() const { return Text(); }  // NOLINT(google-explicit-constructor)
  bool empty() const { return size() == 0; }
  size_t size() const { return node_ ? node_->size : 0; }
  // A hash of the folded text: equal for paths that Same takes as equal.
  uint64_t Hash() const;
  // The hash of the folded text followed by more characters, as if they ended the text.
  static uint64_t HashOn(uint64_t hash, const String& more);
  // The same text without regard to ASCII letter case. Paths of one parse that are the same are
  // one shared path and compare at once; others cost their last names (or, when they were cut
  // into different pieces, their texts).
  bool Same(const TSCPath& other) const;
  bool Same(const String& text) const;
  // The same shared path (not only the same text).
  bool Shares(const TSCPath& other) const { return node_ == other.node_; }

 private:
  struct Node {
    std::shared_ptr<const Node> parent;  // null for the first piece
    String name;                         // this piece, as first given
    size_t size = 0;                     // of the whole text
    uint64_t hash = 0;                   // of the whole folded text
  };
  explicit TSCPath(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  static bool SameText(const Node* a, const Node* b);
  std::shared_ptr<const Node> node_;
};

// Hashing and comparing paths as a map's key, letter case folded.
struct TSCPathHash {
  size_t operator()(const TSCPath& path) const { return static_cast<size_t>(path.Hash()); }
};
struct TSCPathSame {
  bool operator()(const TSCPath& a, const TSCPath& b) const { return a.Same(b); }
};

// One occurrence of a group. Its full path is `name` at top level, else parentPath + "::" + name.
struct TTSCGroup {
  TSCPath parentPath;
  String name;
};
using TSCGroupPtr = std::shared_ptr<TTSCGroup>;

// A key's slots 0 to TSC_MAX_VALUES - 1, each holding its default until written. Only the slots
// up to the highest one written are stored: a key costs what it holds (with every slot stored,
// each key took 36 KB, and a full hiscore table a third of a gigabyte). The first slot, the only
// one most keys have, is held in place.
template <typename T>
class TSCSlots {
 public:
  T& operator[](size_t slot) {
    if (slot == 0) return first_;
    if (slot > rest_.size()) rest_.resize(slot);
    return rest_[slot - 1];
  }
  const T& operator[](size_t slot) const {
    static const T kUnwritten{};
    if (slot == 0) return first_;
    return slot <= rest_.size() ? rest_[slot - 1] : kUnwritten;
  }

 private:
  T first_{};
  std::vector<T> rest_;
};

// One occurrence of a key: the full path of its group ("" outside every group), its name and
// up to TSC_MAX_VALUES value texts with their kinds.
struct TTSCKey {
  TSCPath path;
  String name;
  TSCSlots<String> values;
  TSCSlots<int32_t> types;
  int32_t count = 0;
};
using TSCKeyPtr = std::shared_ptr<TTSCKey>;

// The full path of a group: "Settings::Level" for Level inside Settings.
TSCPath GroupFullPath(const TTSCGroup& group);

// Takes what a parse reads in place of the parser's own lists, so that a reader that wants only
// part of a text keeps only that, in a form of its own: its cost is what it keeps, not what the
// text holds. Every statement is still read and checked, and every define applies.
class TSCTaker {
 public:
  virtual ~TSCTaker() = default;
  // A group named `name` opens `depth` groups deep (0: outside every other). False when nothing
  // inside it is wanted: its keys and groups are then not handed on.
  virtual bool Group(const String& name, int32_t depth) = 0;
  // A key read whole, `depth` groups deep: right inside the group last opened at depth - 1
  // (outside every group at 0). Its path is left empty; the taker may keep the key.
  virtual void Key(TSCKeyPtr key, int32_t depth) = 0;
};

// Gives the next token of a text into `token`; false past the last one.
using TSCTokenSource = std::function<bool(TTSCToken& token)>;

class TTSCParser {
 public:
  ~TTSCParser() = default;

  TListPtr<TSCKeyPtr> keys = CreateList<TSCKeyPtr>();
  TListPtr<TSCGroupPtr> groups = CreateList<TSCGroupPtr>();
  TListPtr<TSCDefinePtr> defines = CreateList<TSCDefinePtr>();  // never emptied
  int32_t tokenIndex = 0;
  // The paths of the open groups, innermost last (pathDepth of them; an empty one until it is
  // first needed, see PeekPath). It grows with the
  // nesting: a parser is made for every text read, and a stack of TSC_MAX_DEPTH paths made
  // and cleared with each was most of the cost of reading a small one.
  std::vector<TSCPath> pathStack;
  int32_t pathDepth = 0;

  // The innermost open group's path (the empty path outside every group).
  TSCPath PeekPath();
  void PushPath(const TSCPath& path);
  // Opens `group` (held in `groups`), its path made at the first PeekPath that needs it.
  void PushGroup(const TTSCGroup& group);
  void PopPath();
  // Raises "ERROR: " + message + " at line L, character C" (the current token's position).
  [[noreturn]] void ErrorAtPos(const String& message);
  // Parses a whole token list; new key and group lists each time, the defines are kept.
  void Parse(const TListPtr<TSCTokenPtr>& tokenList);
  // The same from a lexer's compact tokens.
  void Parse(const TSCLexemes& lexemes);
  // The same from tokens taken one at a time as the parse needs them (only the current one and
  // the next are held); into `taker` when one is given, which then gets every key and group
  // instead of the parser's lists.
  void Parse(const TSCTokenSource& source, TSCTaker* taker = nullptr);
  void ParseStatement();
  void ParseDirective();
  void ParseDefine();
  void ParseIdent();
  void ParseGroup();
  void ParseKey();
  // Past the last token NextToken raises "ERROR: Unexpected end of file at line L, character C"
  // (the position of the last token) and LookAheadToken gives null.
  const TTSCToken& NextToken();
  const TTSCToken* LookAheadToken();
  void ReadToken(int32_t kind);
  bool EOTS();

 private:
  // The latest define of a name (folded), the one a key's value takes; null when none.
  TSCDefinePtr FindDefine(const String& name);
  // The text of the current token.
  String CurrentText() const;
  // The path of a group `name` inside `parent`: within one parse, the one shared path of every
  // group of that folded path, so that a text repeating its groups adds no path of its own.
  TSCPath SharedPath(const TSCPath& parent, const String& name);

  // While a parse runs: where its tokens come from, the current token (when there is one) and
  // the next (when it was looked at).
  const TSCTokenSource* source_ = nullptr;
  TTSCToken current_;
  TTSCToken ahead_;
  bool hasCurrent_ = false;
  bool hasAhead_ = false;
  // Where the keys and groups go (the lists when null), and the depth of the outermost open
  // group whose inside it does not want (-1 when none).
  TSCTaker* taker_ = nullptr;
  int32_t unwantedFrom_ = -1;

  // The latest define of each folded name, following `defines` at the version it had.
  std::unordered_map<String, TSCDefinePtr> defineByName_;
  TListStamp<TSCDefinePtr> defineByNameStamp_;
  // The group of each entry of pathStack whose path is not made yet (null for a path pushed
  // whole).
  std::vector<const TTSCGroup*> openGroups_;
  // The paths of this parse by parent path and folded name, the parent held by its hash.
  std::unordered_map<TSCPath, std::unordered_map<String, TSCPath>, TSCPathHash, TSCPathSame>
      sharedPaths_;
};
using TSCParserPtr = std::shared_ptr<TTSCParser>;
