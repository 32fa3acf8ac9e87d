#include "datafiles/tsc_parser.h"

#include "datafiles/tsc_file.h"
#include "platform/errors.h"

namespace {

String Position(const TSCLexeme* token, const char16_t* separator) {
  int32_t line = token ? token->line : 0;
  int32_t column = token ? token->column : 0;
  return String(u" at line ") + FromInt(line) + separator + FromInt(column);
}

}  // namespace

String GroupFullPath(const TTSCGroup& group) {
  if (group.parentPath.empty()) return group.name;
  return group.parentPath + u"::" + group.name;
}

String TTSCParser::PeekPath() {
  if (pathDepth <= 0) return String();
  return pathStack[static_cast<size_t>(pathDepth - 1)];
}

void TTSCParser::PushPath(const String& path) {
  if (pathDepth >= TSC_MAX_DEPTH) ErrorAtPos(u"Groups nested too deeply");
  pathStack[static_cast<size_t>(pathDepth)] = path;
  ++pathDepth;
}

void TTSCParser::PopPath() {
  if (pathDepth > 0) --pathDepth;
}

void TTSCParser::ErrorAtPos(const String& message) {
  const TSCLexeme* token =
      tokens_ && current_ >= 0 ? &tokens_->items[static_cast<size_t>(current_)] : nullptr;
  throw TextError(String(u"ERROR: ") + message + Position(token, u", character "));
}

String TTSCParser::CurrentText() const {
  return tokens_->TextOf(tokens_->items[static_cast<size_t>(current_)]);
}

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

void TTSCParser::Parse(const TSCLexemes& lexemes) {
  tokens_ = &lexemes;
  tokenIndex = 0;
  current_ = -1;
  pathDepth = 0;
  keys = CreateList<TSCKeyPtr>();
  groups = CreateList<TSCGroupPtr>();
  // The tokens are the caller's: not kept past the parse, however it ends.
  struct Done {
    TTSCParser& parser;
    ~Done() {
      parser.tokens_ = nullptr;
      parser.current_ = -1;
    }
  } done{*this};
  // A text of blanks and comments only holds nothing.
  if (lexemes.items.empty()) return;
  do {
    ParseStatement();
  } while (!EOTS());
}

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

void TTSCParser::ParseDefine() {
  auto define = std::make_shared<TTSCDefine>();
  defines->AddLast(define);
  ReadToken(TSC_TOKEN_IDENT);
  define->name = CurrentText();
  if (defineByNameStamp_.OneBehind(defines)) {
    defineByName_[Lower(define->name)] = define;
    defineByNameStamp_.Take(defines);
  }
  const TSCLexeme& value = NextToken();
  if (value.kind == TSC_TOKEN_NUMBER || value.kind == TSC_TOKEN_STRING ||
      value.kind == TSC_TOKEN_IDENT) {
    define->value = tokens_->TextOf(value);
  } else {
    ErrorAtPos(String(u"Unexpected token ") + TokenIDToMnemonic(value.kind));
  }
}

void TTSCParser::ParseIdent() {
  const TSCLexeme* next = LookAheadToken();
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

void TTSCParser::ParseGroup() {
  const String name = CurrentText();
  ReadToken(TSC_TOKEN_OPEN_BRACE);
  auto group = std::make_shared<TTSCGroup>();
  group->parentPath = PeekPath();
  group->name = name;
  groups->AddLast(group);
  PushPath(GroupFullPath(*group));
  for (;;) {
    const TSCLexeme* next = LookAheadToken();
    if (!next) {
      NextToken();  // the text ends inside the group: raises the end-of-file error
      return;
    }
    if (next->kind == TSC_TOKEN_CLOSE_BRACE) break;
    ParseStatement();
  }
  PopPath();
  ReadToken(TSC_TOKEN_CLOSE_BRACE);
}

void TTSCParser::ParseKey() {
  auto key = std::make_shared<TTSCKey>();
  key->name = CurrentText();
  keys->AddLast(key);
  ReadToken(TSC_TOKEN_EQUALS);
  int32_t i = 0;
  for (;;) {
    const TSCLexeme& value = NextToken();
    const size_t slot = static_cast<size_t>(i);
    switch (value.kind) {
      case TSC_TOKEN_NUMBER:
        key->values[slot].assign(tokens_->texts, value.start, value.size);
        key->types[slot] = TSC_VALUE_NUMBER;
        break;
      case TSC_TOKEN_STRING:
        key->values[slot].assign(tokens_->texts, value.start, value.size);
        key->types[slot] = TSC_VALUE_STRING;
        break;
      case TSC_TOKEN_IDENT: {
        // Of the defines of that name the latest wins.
        const TSCDefinePtr define = FindDefine(tokens_->TextOf(value));
        if (!define) ErrorAtPos(String(u"Unexpected token ") + TokenIDToMnemonic(value.kind));
        key->values[slot] = define->value;
        break;
      }
      default:
        ErrorAtPos(String(u"Unexpected token ") + TokenIDToMnemonic(value.kind));
    }
    const TSCLexeme* next = LookAheadToken();
    if (!next || next->kind != TSC_TOKEN_COMMA) break;
    ReadToken(TSC_TOKEN_COMMA);
    ++i;
    if (i >= TSC_MAX_VALUES) ErrorAtPos(u"Too many values");
  }
  key->count = i + 1;
  key->path = PeekPath();
}

TSCDefinePtr TTSCParser::FindDefine(const String& name) {
  if (!defineByNameStamp_.Follows(defines)) {
    defineByName_.clear();
    for (const TSCDefinePtr& define : *defines) defineByName_[Lower(define->name)] = define;
    defineByNameStamp_.Take(defines);
  }
  auto found = defineByName_.find(Lower(name));
  return found == defineByName_.end() ? nullptr : found->second;
}

const TSCLexeme& TTSCParser::NextToken() {
  const size_t count = tokens_ ? tokens_->items.size() : 0;
  if (tokenIndex < 0 || static_cast<size_t>(tokenIndex) >= count) {
    // Past the last token: the text ended inside a group, a key or a directive.
    if (count > 0) current_ = static_cast<int32_t>(count - 1);
    ErrorAtPos(u"Unexpected end of file");
  }
  current_ = tokenIndex;
  ++tokenIndex;
  return tokens_->items[static_cast<size_t>(current_)];
}

const TSCLexeme* TTSCParser::LookAheadToken() {
  if (EOTS()) return nullptr;
  return &tokens_->items[static_cast<size_t>(tokenIndex)];
}

void TTSCParser::ReadToken(int32_t kind) {
  const TSCLexeme& token = NextToken();
  if (token.kind != kind) {
    throw TextError(String(u"ERROR: Expecting token \"") + TokenIDToMnemonic(kind) + u"\"" +
                    Position(&token, u", position "));
  }
}

bool TTSCParser::EOTS() {
  return !tokens_ || tokenIndex < 0 || static_cast<size_t>(tokenIndex) >= tokens_->items.size();
}
