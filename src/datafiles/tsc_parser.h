// The key/group text format, grammar: token lists become keys, groups and defines.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "datafiles/tsc_lexer.h"
#include "platform/list.h"
#include "platform/text.h"

// The most values one key holds, and the deepest nesting of groups.
constexpr int TSC_MAX_VALUES = 1000;
constexpr int TSC_MAX_DEPTH = 1000;

// Value kinds of a key.
enum TSCValueKind : int32_t {
  TSC_VALUE_DEFINE = 0,  // taken from a define (or a slot never filled)
  TSC_VALUE_NUMBER = 1,
  TSC_VALUE_STRING = 2,
};

// One occurrence of a group. Its full path is `name` at top level, else parentPath + "::" + name.
struct TTSCGroup {
  String parentPath;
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
  String path;
  String name;
  TSCSlots<String> values;
  TSCSlots<int32_t> types;
  int32_t count = 0;
};
using TSCKeyPtr = std::shared_ptr<TTSCKey>;

// The full path of a group: "Settings::Level" for Level inside Settings.
String GroupFullPath(const TTSCGroup& group);

class TTSCParser {
 public:
  virtual ~TTSCParser() = default;

  TListPtr<TSCKeyPtr> keys = CreateList<TSCKeyPtr>();
  TListPtr<TSCGroupPtr> groups = CreateList<TSCGroupPtr>();
  TListPtr<TSCDefinePtr> defines = CreateList<TSCDefinePtr>();  // never emptied
  int32_t tokenIndex = 0;
  std::array<String, TSC_MAX_DEPTH> pathStack{};
  int32_t pathDepth = 0;

  virtual String PeekPath();
  virtual void PushPath(const String& path);
  virtual void PopPath();
  // Raises "ERROR: " + message + " at line L, character C" (the current token's position).
  [[noreturn]] virtual void ErrorAtPos(const String& message);
  // Parses a whole token list; new key and group lists each time, the defines are kept.
  virtual void Parse(const TListPtr<TSCTokenPtr>& tokenList);
  // The same from a lexer's compact tokens.
  void Parse(const TSCLexemes& lexemes);
  virtual void ParseStatement();
  virtual void ParseDirective();
  virtual void ParseDefine();
  virtual void ParseIdent();
  virtual void ParseGroup();
  virtual void ParseKey();
  // Past the last token NextToken raises "ERROR: Unexpected end of file at line L, character C"
  // (the position of the last token) and LookAheadToken gives null.
  virtual const TSCLexeme& NextToken();
  virtual const TSCLexeme* LookAheadToken();
  virtual void ReadToken(int32_t kind);
  virtual bool EOTS();

 private:
  // The latest define of a name (folded), the one a key's value takes; null when none.
  TSCDefinePtr FindDefine(const String& name);
  // The text of the current token.
  String CurrentText() const;

  const TSCLexemes* tokens_ = nullptr;  // while a parse runs
  int32_t current_ = -1;                // the index of the current token, -1 before the first

  // The latest define of each folded name, following `defines` at the version it had.
  std::unordered_map<String, TSCDefinePtr> defineByName_;
  TListStamp<TSCDefinePtr> defineByNameStamp_;
};
using TSCParserPtr = std::shared_ptr<TTSCParser>;
