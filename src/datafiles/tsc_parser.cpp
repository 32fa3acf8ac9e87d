/*
 * Turns a text's tokens into keys, groups and defines by recursive descent, and builds the group
 * paths those keys and groups carry. Every Parse overload ends in the token-source one: a token
 * list is packed into lexemes, and the lexemes are fed through a lambda. ParseStatement dispatches
 * to ParseIdent (then ParseGroup or ParseKey) or to ParseDirective (then ParseDefine). All of them
 * read through NextToken and LookAheadToken, which hold only the current and the next token. A
 * path is a chain of shared nodes, each hashed with case-folded FNV-1a; a group's path is made
 * lazily by PeekPath and shared across one parse through sharedPaths_.
 */
#include "datafiles/tsc_parser.h"

#include "datafiles/tsc_file.h"
#include "platform/common/errors.h"

namespace {

String Position(const TTSCToken* token, const char16_t* separator) {
  int32_t line = token ? token->line : 0;
  int32_t column = token ? token->column : 0;
  return String(u" at line ") + FromInt(line) + separator + FromInt(column);
}

}  // namespace

// ---- Paths ----

namespace {

constexpr uint64_t kHashStart = 14695981039346656037ull;  // FNV-1a
constexpr uint64_t kHashFactor = 1099511628211ull;

// Each character is passed through LowerChar before the xor, so texts that differ only in ASCII
// letter case hash alike, matching what Same treats as equal.
uint64_t HashOnChar(uint64_t hash, char16_t c) { return (hash ^ LowerChar(c)) * kHashFactor; }

}  // namespace

// An empty text leaves node_ null, so TSCPath(u"") is the empty path, with size 0 and hash
// kHashStart.
TSCPath::TSCPath(const String& text) {
  if (text.empty()) return;
  auto node = std::make_shared<Node>();
  node->name = text;
  node->size = text.size();
  node->hash = HashOn(kHashStart, text);
  node_ = std::move(node);
}

TSCPath::TSCPath(const char16_t* text) : TSCPath(String(text ? text : u"")) {}

// The size counts 2 for "::", so parent "Settings" (8) and name "Level" (5) give 15. The hash
// continues from the parent's over "::" and then the name, so it equals the hash of
// "Settings::Level" given whole; Same relies on this.
TSCPath TSCPath::Below(const TSCPath& parent, const String& name) {
  if (parent.empty()) return TSCPath(name);
  auto node = std::make_shared<Node>();
  node->parent = parent.node_;
  node->name = name;
  node->size = parent.size() + 2 + name.size();
  node->hash = HashOn(HashOn(parent.Hash(), u"::"), name);
  return TSCPath(std::move(node));
}

uint64_t TSCPath::Hash() const { return node_ ? node_->hash : kHashStart; }

uint64_t TSCPath::HashOn(uint64_t hash, const String& more) {
  for (char16_t c : more) hash = HashOnChar(hash, c);
  return hash;
}

// Traced on "A::Bc" (size 5): piece "Bc" is copied at 3, end steps back over "::" to 1, then piece
// "A" is copied at 0.
String TSCPath::Text() const {
  String text(size(), u':');
  // Each piece in its place from the end; the "::" between them are already there.
  size_t end = text.size();
  for (const Node* node = node_.get(); node; node = node->parent.get()) {
    end -= node->name.size();
    std::copy(node->name.begin(), node->name.end(), text.begin() + static_cast<ptrdiff_t>(end));
    if (node->parent) end -= 2;
  }
  return text;
}

// Precondition: a->size == b->size, which Same checks first, so both walks run out together. Once
// a walk steps to a parent, `left` includes the two separator characters, and those read back as
// ':'.
bool TSCPath::SameText(const Node* a, const Node* b) {
  // Both texts read from their ends, piece by piece.
  const Node* pieceA = a;
  const Node* pieceB = b;
  size_t leftA = a->name.size();  // characters of the current piece not yet read
  size_t leftB = b->name.size();
  auto next = [](const Node*& piece, size_t& left) -> char16_t {
    while (left == 0) {
      // The "::" before a piece, then the parent's name.
      if (!piece->parent) return 0;
      piece = piece->parent.get();
      left = piece->name.size() + 2;
    }
    --left;
    return left < piece->name.size() ? piece->name[left] : u':';
  };
  for (size_t i = 0; i < a->size; ++i)
    if (LowerChar(next(pieceA, leftA)) != LowerChar(next(pieceB, leftB))) return false;
  return true;
}

// Pointer equality ends the walk at a shared piece. Size and hash rule out most unequal paths
// cheaply. When a piece has no parent or the name lengths differ, the two paths may be cut
// differently, so they are compared as whole texts.
bool TSCPath::Same(const TSCPath& other) const {
  const Node* a = node_.get();
  const Node* b = other.node_.get();
  while (a != b) {
    if (!a || !b || a->size != b->size || a->hash != b->hash) return false;
    // Pieces of the same length: the names, then the parents (shared ones compare at once).
    if (!a->parent || !b->parent || a->name.size() != b->name.size()) return SameText(a, b);
    for (size_t i = 0; i < a->name.size(); ++i)
      if (LowerChar(a->name[i]) != LowerChar(b->name[i])) return false;
    a = a->parent.get();
    b = b->parent.get();
  }
  return true;
}

// Checking the length first spares building a node for a text that cannot match.
bool TSCPath::Same(const String& text) const {
  if (text.size() != size()) return false;
  return Same(TSCPath(text));
}

TSCPath GroupFullPath(const TTSCGroup& group) { return TSCPath::Below(group.parentPath, group.name); }

// ---- The parser ----

TSCPath TTSCParser::SharedPath(const TSCPath& parent, const String& name) {
  // The parent is looked up by folded hash and Same, the name by its lowered text. Within one
  // parse, "A{b{}} a{B{}}" gives both inner groups the one path spelled "A::b", the first spelling
  // seen.
  auto& below = sharedPaths_[parent];
  auto [found, made] = below.try_emplace(Lower(name));
  if (made) found->second = TSCPath::Below(parent, name);
  return found->second;
}

// Only a group opened with PushGroup has a non-null entry in openGroups_. A path pushed with
// PushPath, such as the empty one the taker branch pushes, stays as it is.
TSCPath TTSCParser::PeekPath() {
  if (pathDepth <= 0) return TSCPath();
  TSCPath& top = pathStack.back();
  // A group's path is made when something inside it first needs it: a text of countless empty
  // groups holds no path of its own for each.
  if (top.empty() && openGroups_.back())
    top = SharedPath(openGroups_.back()->parentPath, openGroups_.back()->name);
  return top;
}

// The depth check comes before the push, so at most TSC_MAX_DEPTH groups are ever open. The error
// names the current token, which is the "{".
void TTSCParser::PushPath(const TSCPath& path) {
  if (pathDepth >= TSC_MAX_DEPTH) ErrorAtPos(u"Groups nested too deeply");
  pathStack.push_back(path);
  openGroups_.push_back(nullptr);
  ++pathDepth;
}

void TTSCParser::PushGroup(const TTSCGroup& group) {
  if (pathDepth >= TSC_MAX_DEPTH) ErrorAtPos(u"Groups nested too deeply");
  pathStack.emplace_back();
  openGroups_.push_back(&group);
  ++pathDepth;
}

void TTSCParser::PopPath() {
  if (pathDepth <= 0) return;
  pathStack.pop_back();
  openGroups_.pop_back();
  --pathDepth;
}

void TTSCParser::ErrorAtPos(const String& message) {
  throw TextError(String(u"ERROR: ") + message + Position(hasCurrent_ ? &current_ : nullptr,
                                                          u", character "));
}

String TTSCParser::CurrentText() const { return current_.text; }

// Token texts are concatenated into one buffer, and each lexeme records its offset and length in
// it. A null list parses as an empty text.
void TTSCParser::Parse(const TListPtr<TSCTokenPtr>& tokenList) {
  TSCLexemes lexemes;
  if (tokenList) {
    for (const TSCTokenPtr& token : *tokenList) {
      lexemes.items.push_back({token->kind, token->line, token->column,
                               static_cast<uint32_t>(lexemes.texts.size()),
                               static_cast<uint32_t>(token->text.size())});
      lexemes.texts += token->text;
    }
  }
  Parse(lexemes);
}

// `next` is captured by reference and advances by one per token. Once the lexemes run out, each
// further call keeps returning false.
void TTSCParser::Parse(const TSCLexemes& lexemes) {
  size_t next = 0;
  Parse([&](TTSCToken& token) {
    if (next >= lexemes.items.size()) return false;
    const TSCLexeme& lexeme = lexemes.items[next++];
    token.kind = lexeme.kind;
    token.line = lexeme.line;
    token.column = lexeme.column;
    token.text.assign(lexemes.texts, lexeme.start, lexeme.size);
    return true;
  });
}

// The keys and groups lists are replaced on each parse, while the defines carry over.
void TTSCParser::Parse(const TSCTokenSource& source, TSCTaker* taker) {
  source_ = &source;
  taker_ = taker;
  unwantedFrom_ = -1;
  hasCurrent_ = false;
  hasAhead_ = false;
  tokenIndex = 0;
  pathDepth = 0;
  pathStack.clear();
  openGroups_.clear();
  keys = CreateList<TSCKeyPtr>();
  groups = CreateList<TSCGroupPtr>();
  // The tokens are the caller's: not kept past the parse, however it ends.
  struct Done {
    TTSCParser& parser;
    ~Done() {
      parser.source_ = nullptr;
      parser.taker_ = nullptr;
      parser.hasCurrent_ = false;
      parser.hasAhead_ = false;
      parser.current_ = TTSCToken();
      parser.ahead_ = TTSCToken();
      parser.sharedPaths_.clear();
      parser.pathStack.clear();
      parser.openGroups_.clear();
    }
  } done{*this};
  // A text of blanks and comments only holds nothing.
  if (!LookAheadToken()) return;
  // Each statement consumes at least one token, so the loop always ends.
  do {
    ParseStatement();
  } while (!EOTS());
}

// A statement begins with a name (a key or a group) or with "#". A stray "}" at top level, for
// example, raises "Unexpected" followed by that token's mnemonic.
void TTSCParser::ParseStatement() {
  const int32_t kind = NextToken().kind;
  if (kind == TSC_TOKEN_IDENT) {
    ParseIdent();
  } else if (kind == TSC_TOKEN_HASH) {
    ParseDirective();
  } else {
    ErrorAtPos(String(u"Unexpected ") + TokenIDToMnemonic(kind));
  }
}

void TTSCParser::ParseDirective() {
  const int32_t kind = NextToken().kind;
  if (kind == TSC_TOKEN_DEFINE) {
    ParseDefine();
  } else {
    ErrorAtPos(String(u"Unknown directive \"") + TokenIDToMnemonic(kind) + u"\"");
  }
}

// The define is added to the list before its name is checked. If the name map is exactly one
// addition behind the list, the new entry is put in directly; otherwise FindDefine rebuilds the
// map later.
void TTSCParser::ParseDefine() {
  auto define = std::make_shared<TTSCDefine>();
  defines->AddLast(define);
  ReadToken(TSC_TOKEN_IDENT);
  define->name = CurrentText();
  if (defineByNameStamp_.OneBehind(defines)) {
    defineByName_[Lower(define->name)] = define;
    defineByNameStamp_.Take(defines);
  }
  const TTSCToken& value = NextToken();
  // An identifier given as a define's value is stored as its text and is not resolved.
  if (value.kind == TSC_TOKEN_NUMBER || value.kind == TSC_TOKEN_STRING ||
      value.kind == TSC_TOKEN_IDENT) {
    define->value = value.text;
  } else {
    ErrorAtPos(String(u"Unexpected token ") + TokenIDToMnemonic(value.kind));
  }
}

void TTSCParser::ParseIdent() {
  const TTSCToken* next = LookAheadToken();
  if (!next) {
    NextToken();  // the name ends the text: raises the end-of-file error
    return;
  }
  if (next->kind == TSC_TOKEN_OPEN_BRACE) {
    ParseGroup();
  } else if (next->kind == TSC_TOKEN_EQUALS) {
    ParseKey();
  } else {
    ErrorAtPos(String(u"Unexpected ") + TokenIDToMnemonic(next->kind));
  }
}

// unwantedFrom_ records the depth of the outermost unwanted group and is restored when the group
// closes. Inside an unwanted group, taker_->Group is no longer called. The depth passed to it is
// taken before the push, so a top-level group gets 0.
void TTSCParser::ParseGroup() {
  String name = CurrentText();
  ReadToken(TSC_TOKEN_OPEN_BRACE);
  const int32_t unwantedBefore = unwantedFrom_;
  if (taker_) {
    // A taker's groups need no paths of the parser's own.
    if (unwantedFrom_ < 0 && !taker_->Group(name, pathDepth)) unwantedFrom_ = pathDepth;
    PushPath(TSCPath());
  } else {
    auto group = std::make_shared<TTSCGroup>();
    group->name = std::move(name);
    // This is read before PushGroup, so it is the enclosing group's path. PushGroup keeps a
    // pointer to *group, which stays alive because `groups` owns it.
    group->parentPath = PeekPath();
    groups->AddLast(group);
    PushGroup(*group);
  }
  for (;;) {
    const TTSCToken* next = LookAheadToken();
    if (!next) {
      NextToken();  // the text ends inside the group: raises the end-of-file error
      return;
    }
    if (next->kind == TSC_TOKEN_CLOSE_BRACE) break;
    ParseStatement();
  }
  PopPath();
  unwantedFrom_ = unwantedBefore;
  ReadToken(TSC_TOKEN_CLOSE_BRACE);
}

// A value that names a define leaves its type slot at TSC_VALUE_DEFINE (0). Up to TSC_MAX_VALUES
// values are allowed: a comma after the 1000th raises "Too many values".
void TTSCParser::ParseKey() {
  // A key a taker does not want is read all the same (its values may be wrong), but not kept.
  const bool wanted = unwantedFrom_ < 0;
  auto key = wanted ? std::make_shared<TTSCKey>() : nullptr;
  if (key) {
    key->name = CurrentText();
    if (!taker_) keys->AddLast(key);
  }
  ReadToken(TSC_TOKEN_EQUALS);
  int32_t i = 0;
  for (;;) {
    const TTSCToken& value = NextToken();
    const size_t slot = static_cast<size_t>(i);
    switch (value.kind) {
      case TSC_TOKEN_NUMBER:
      case TSC_TOKEN_STRING:
        if (key) {
          key->values[slot] = value.text;
          key->types[slot] = value.kind == TSC_TOKEN_NUMBER ? TSC_VALUE_NUMBER : TSC_VALUE_STRING;
        }
        break;
      case TSC_TOKEN_IDENT: {
        // Of the defines of that name the latest wins.
        const TSCDefinePtr define = FindDefine(value.text);
        if (!define) ErrorAtPos(String(u"Unexpected token ") + TokenIDToMnemonic(value.kind));
        if (key) key->values[slot] = define->value;
        break;
      }
      default:
        ErrorAtPos(String(u"Unexpected token ") + TokenIDToMnemonic(value.kind));
    }
    const TTSCToken* next = LookAheadToken();
    if (!next || next->kind != TSC_TOKEN_COMMA) break;
    ReadToken(TSC_TOKEN_COMMA);
    ++i;
    if (i >= TSC_MAX_VALUES) ErrorAtPos(u"Too many values");
  }
  if (!key) return;
  key->count = i + 1;
  if (taker_) {
    taker_->Key(std::move(key), pathDepth);
  } else {
    // Setting the path after the values makes the group's path only once the group actually holds
    // a key.
    key->path = PeekPath();
  }
}

// The map is rebuilt in list order, so the latest define of a folded name overwrites earlier ones.
TSCDefinePtr TTSCParser::FindDefine(const String& name) {
  if (!defineByNameStamp_.Follows(defines)) {
    defineByName_.clear();
    for (const TSCDefinePtr& define : *defines) defineByName_[Lower(define->name)] = define;
    defineByNameStamp_.Take(defines);
  }
  auto found = defineByName_.find(Lower(name));
  return found == defineByName_.end() ? nullptr : found->second;
}

// The swap moves the text without copying it. The old current token lands in ahead_, but since
// hasAhead_ is now false it is overwritten at the next look.
const TTSCToken& TTSCParser::NextToken() {
  // Past the last token the text ended inside a group, a key or a directive: the error stands
  // at the last token.
  if (!LookAheadToken()) ErrorAtPos(u"Unexpected end of file");
  std::swap(current_, ahead_);
  hasCurrent_ = true;
  hasAhead_ = false;
  ++tokenIndex;
  return current_;
}

// Once the source has returned false it is asked again on every look, so it must keep returning
// false.
const TTSCToken* TTSCParser::LookAheadToken() {
  if (!hasAhead_ && source_ && tokenIndex >= 0) hasAhead_ = (*source_)(ahead_);
  return hasAhead_ ? &ahead_ : nullptr;
}

// This error says ", position " where ErrorAtPos says ", character ".
void TTSCParser::ReadToken(int32_t kind) {
  const TTSCToken& token = NextToken();
  if (token.kind != kind) {
    throw TextError(String(u"ERROR: Expecting token \"") + TokenIDToMnemonic(kind) + u"\"" +
                    Position(&token, u", position "));
  }
}

bool TTSCParser::EOTS() { return !LookAheadToken(); }
