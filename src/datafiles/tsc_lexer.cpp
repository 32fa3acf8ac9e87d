/*
 * Cuts a decoded key/group text into tokens: punctuation, quoted strings, numbers and names, where
 * a name spelt "define" in any letter case becomes a Define token. Blanks and both comment forms
 * are skipped, and any other character raises TextError with its line and character. Lex and
 * LexText read the source, Begin resets all state and takes the text, and Take yields one token at
 * a time. Emit packs each token into `lexemes`, whose texts share one buffer, and ListLexemes then
 * turns them into token objects in `tokens`. NextChar alone advances `current_`, `position`,
 * `line` and `column`, and `pendingKind` carries the Define kind from LexIdent to the token being
 * given.
 */
#include "datafiles/tsc_lexer.h"

#include <limits>
#include <utility>

#include "platform/common/errors.h"
#include "platform/files/files.h"

namespace {

bool NumericCode(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; }

bool IdentCode(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         c == u'_';
}

bool AlphaCode(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

String Position(int32_t line, int32_t column) {
  return String(u" at line ") + FromInt(line) + u", character " + FromInt(column);
}

[[noreturn]] void Unreadable(const String& what) {
  throw TextError(String(u"ERROR: Cannot read ") + what);
}

}  // namespace

String TokenIDToMnemonic(int kind) {
  switch (kind) {
    case TSC_TOKEN_OPEN_BRACE: return u"{";
    case TSC_TOKEN_CLOSE_BRACE: return u"}";
    case TSC_TOKEN_HASH: return u"#";
    case TSC_TOKEN_SEMICOLON: return u";";
    case TSC_TOKEN_COMMA: return u",";
    case TSC_TOKEN_EQUALS: return u"=";
    case TSC_TOKEN_STRING: return u"String";
    case TSC_TOKEN_NUMBER: return u"Number";
    case TSC_TOKEN_IDENT: return u"Ident";
    case TSC_TOKEN_DEFINE: return u"Define";
    default: return u"Unknown";
  }
}

// Each test looks only at the first character, and an empty text gives 0.
int IsCharNumeric(const String& c) { return !c.empty() && NumericCode(c[0]); }
int IsCharIdent(const String& c) { return !c.empty() && IdentCode(c[0]); }
int IsCharAlpha(const String& c) { return !c.empty() && AlphaCode(c[0]); }
int IsCharWhitespace(const String& c) { return !c.empty() && (c[0] == u' ' || c[0] == u'\t'); }

// "-1.5" gives 1, while "1-2" and "1.2.3" give 0; "-" or "." alone give 1, since only the kind and
// place of each character are checked.
int IsStringNumber(const String& s) {
  if (s.empty()) return 0;
  bool point = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (!NumericCode(c)) return 0;
    if (c == u'.') {
      if (point) return 0;
      point = true;
    }
    if (c == u'-' && i != 0) return 0;
  }
  return 1;
}

// "_a1" gives 1, while "1a" and "" give 0.
int IsStringIdent(const String& s) {
  if (s.empty() || (s[0] >= u'0' && s[0] <= u'9')) return 0;
  for (char16_t c : s)
    if (!IdentCode(c)) return 0;
  return 1;
}

// The message quotes the character the lexer stands on, with the line and column it has reached.
void TTSCLexer::ErrorChar() {
  currentChar = CurrentChar();
  throw TextError(String(u"ERROR: Unknown character ('") + currentChar + u"')" +
                  Position(line, column));
}

void TTSCLexer::ErrorAtPos(const String& message) {
  throw TextError(String(u"ERROR: ") + message + Position(line, column));
}

void TTSCLexer::Lex(const std::string& path) {
  Cut(path);
  ListLexemes();
}

void TTSCLexer::Lex(const StreamPtr& stream) {
  Cut(stream);
  ListLexemes();
}

// Unlike Lex, an error here still lists the lexemes cut before it, so `tokens` holds them when
// TextError reaches the caller.
void TTSCLexer::LexText(const String& source) {
  try {
    CutText(source);
  } catch (const TextError&) {
    ListLexemes();  // the tokens before the error stay, as they were cut
    throw;
  }
  ListLexemes();
}

TSCTokenPtr TTSCLexer::TokenOf(const TSCLexeme& lexeme) const {
  auto token = std::make_shared<TTSCToken>();
  token->kind = lexeme.kind;
  token->text = lexemes.TextOf(lexeme);
  token->line = lexeme.line;
  token->column = lexeme.column;
  return token;
}

void TTSCLexer::ListLexemes() {
  for (const TSCLexeme& lexeme : lexemes.items) tokens->AddLast(TokenOf(lexeme));
}

// A path that is not a regular file and a failed read both become the same TextError naming the
// file.
String TTSCLexer::ReadSource(const std::string& path) {
  Restart();  // a source that cannot be read leaves no tokens of an earlier text behind
  if (!RegularFile(path)) Unreadable(String(u"the file ") + FromPath(path));
  try {
    return LoadText(path);
  } catch (const FrameworkError&) {
    Unreadable(String(u"the file ") + FromPath(path));
  }
}

String TTSCLexer::ReadSource(const StreamPtr& stream) {
  Restart();
  if (!stream) Unreadable(u"the stream");
  try {
    return LoadText(stream);
  } catch (const FrameworkError&) {
    Unreadable(u"the stream");
  }
}

void TTSCLexer::Cut(const std::string& path) { CutText(ReadSource(path)); }

void TTSCLexer::Cut(const StreamPtr& stream) { CutText(ReadSource(stream)); }

// shrink_to_fit also releases the memory of the previous text instead of only emptying it.
void TTSCLexer::Restart() {
  tokens = CreateList<TSCTokenPtr>();
  line = 1;
  column = 0;
  pendingKind = 0;
  currentChar.clear();
  current_ = 0;
  position = 0;
  length = 0;
  text.clear();
  text.shrink_to_fit();
  lexemes = TSCLexemes();
}

void TTSCLexer::Begin(String source) {
  Restart();
  // Positions are 32-bit; a text that long is no key/group file.
  if (source.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 1))
    ErrorAtPos(u"File too large");
  text = std::move(source);
  length = static_cast<int32_t>(text.size());
  // This loads the first character, so before the first Take `current_` is text[0], `position` is
  // 1 and `column` is 1; an empty text goes straight past its end.
  NextChar();
}

void TTSCLexer::CutText(String source) {
  Begin(std::move(source));
  // A token is at least one character of the text, and its text no longer than that; most take
  // a few with the blanks around them.
  lexemes.items.reserve(text.size() / 4);
  lexemes.texts.reserve(text.size());
  TTSCToken token;
  while (Take(token)) Emit(token);
}

// Gives false only at the end of the text. A one-character token takes its own column, a string
// takes the column of its closing quote, and a number or name takes the column of the character
// after it, since `give` runs once reading is done.
bool TTSCLexer::Take(TTSCToken& token) {
  // The token's kind and text, at the position the lexer has reached once it is read.
  auto give = [&](int32_t kind) {
    token.kind = pendingKind != 0 ? pendingKind : kind;
    pendingKind = 0;
    token.line = line;
    token.column = column;
    return true;
  };
  while (!koniecS(text)) {
    char16_t c = current_;
    int32_t kind = 0;
    switch (c) {
      case u' ':
      case u'\n':
      case u'\t':
      case u'\r':
        NextChar();
        continue;
      case u'#': kind = TSC_TOKEN_HASH; break;
      case u'{': kind = TSC_TOKEN_OPEN_BRACE; break;
      case u'}': kind = TSC_TOKEN_CLOSE_BRACE; break;
      case u';': kind = TSC_TOKEN_SEMICOLON; break;
      case u',': kind = TSC_TOKEN_COMMA; break;
      case u'=': kind = TSC_TOKEN_EQUALS; break;
      case u'\'':
      case u'"': {
        token.text = LexString(CurrentChar());
        give(TSC_TOKEN_STRING);
        NextChar();  // over the closing quote
        return true;
      }
      case u'/':
        NextChar();
        if (koniecS(text)) ErrorChar();
        if (current_ == u'*') {
          NextChar();
          for (;;) {
            if (koniecS(text)) ErrorAtPos(u"Unfinished block comment");
            if (current_ == u'*') {
              NextChar();
              if (!koniecS(text) && current_ == u'/') {
                NextChar();
                break;
              }
            } else {
              NextChar();
            }
          }
        } else if (current_ == u'/') {
          while (!koniecS(text) && current_ != u'\n') NextChar();
        } else {
          ErrorChar();
        }
        continue;
      default:
        break;
    }
    if (kind != 0) {
      token.text.assign(1, c);
      give(kind);
      NextChar();
      return true;
    }
    // Numbers are tried before names, so "12ab" gives the number "12" and then the name "ab".
    if (NumericCode(c)) {
      token.text = LexNumber();
      return give(TSC_TOKEN_NUMBER);
    }
    if (IdentCode(c)) {
      token.text = LexIdent();
      return give(TSC_TOKEN_IDENT);
    }
    ErrorChar();
  }
  return false;
}

// True only after NextChar has stepped past the last character (position length+1); standing on
// the last character still counts as inside the text.
int TTSCLexer::koniecS(const String&) { return position > length ? 1 : 0; }

// `position` is always one past the index of `current_`. A newline sets column 0 and then counts
// itself, so the newline character is column 1 of the next line.
void TTSCLexer::NextChar() {
  if (position < length) {
    current_ = text[static_cast<size_t>(position)];
    ++position;
    if (current_ == u'\n') {
      ++line;
      column = 0;
    }
    ++column;
  } else {
    current_ = 0;
    position = length + 1;
  }
}

// Returns with `current_` on the closing quote, which Take then steps over; the quote of the other
// kind needs no escape.
String TTSCLexer::LexString(const String& quote) {
  const char16_t q = quote.empty() ? u'"' : quote[0];
  String contents;
  NextChar();
  for (;;) {
    if (koniecS(text)) ErrorAtPos(u"Unfinished string");
    if (current_ == q) return contents;
    if (current_ != u'\\') {
      contents += current_;
      NextChar();
      continue;
    }
    NextChar();
    // The character after the backslash (none at the end of the text) selects the escape.
    const char16_t escaped = current_;
    if (koniecS(text)) {
      ErrorAtPos(String(u"Unknown escape sequence ('\\") + CurrentChar() + u"')");
    } else if (escaped == u'\\' || escaped == q) {
      contents += escaped;
    } else {
      switch (escaped) {
        case u'a': contents += u'\a'; break;
        case u'b': contents += u'\b'; break;
        case u'f': contents += u'\f'; break;
        case u'n': contents += u'\n'; break;
        case u'r': contents += u'\r'; break;
        case u't': contents += u'\t'; break;
        case u'v': contents += u'\v'; break;
        case u'0': contents += char16_t(0); break;
        default: ErrorAtPos(String(u"Unknown escape sequence ('\\") + CurrentChar() + u"')");
      }
    }
    NextChar();
  }
}

// For "ab=1", `first` is 0 and `last` is 1, the column moves by 1, and NextChar then reads '=' at
// index 2, ending as if each letter had been read.
String TTSCLexer::LexIdent() {
  // The name's characters from the current one, taken at once: a name holds no line break, so
  // reading them one by one would only move the column.
  if (koniecS(text)) ErrorAtPos(u"Unexpected end of file");
  if (!IdentCode(current_)) return String();
  const size_t first = static_cast<size_t>(position) - 1;
  size_t last = first;
  while (last + 1 < static_cast<size_t>(length) && IdentCode(text[last + 1])) ++last;
  String ident = text.substr(first, last - first + 1);
  column += static_cast<int32_t>(last - first);
  position = static_cast<int32_t>(last) + 1;
  NextChar();  // past the name: a name that ends the text is cut short
  if (koniecS(text)) ErrorAtPos(u"Unexpected end of file");
  // The Define kind waits in `pendingKind` until `give` applies it to this same token.
  if (ident.size() == 6 && Lower(ident) == u"define") pendingKind = TSC_TOKEN_DEFINE;
  return ident;
}

// Stops without taking the first character that is not part of a number. "1-2" raises the
// unary-minus error, and a number that ends the text raises the end-of-file error.
String TTSCLexer::LexNumber() {
  String number;
  bool point = false;
  int32_t taken = 0;
  for (;;) {
    if (koniecS(text)) ErrorAtPos(u"Unexpected end of file");
    if (!NumericCode(current_)) return number;
    if (current_ == u'.') {
      if (point) ErrorAtPos(u"Multiple radix points found in floating point value");
      point = true;
    }
    if (current_ == u'-' && taken != 0) ErrorAtPos(u"Unary minus must come at the start of a number");
    number += current_;
    NextChar();
    ++taken;
  }
}

// The text goes to the end of the shared buffer, and the lexeme keeps only its offset and length
// there.
void TTSCLexer::Emit(const TTSCToken& token) {
  TSCLexeme lexeme;
  lexeme.kind = token.kind;
  lexeme.line = token.line;
  lexeme.column = token.column;
  lexeme.start = static_cast<uint32_t>(lexemes.texts.size());
  lexeme.size = static_cast<uint32_t>(token.text.size());
  lexemes.texts += token.text;
  lexemes.items.push_back(lexeme);
}

// Unlike CutText, the token is added to `tokens` at once, and any pending Define kind overrides
// `kind`.
TSCTokenPtr TTSCLexer::NewToken(int32_t kind, const String& tokenText) {
  TTSCToken token;
  token.kind = pendingKind != 0 ? pendingKind : kind;
  pendingKind = 0;
  token.text = tokenText;
  token.line = line;
  token.column = column;
  Emit(token);
  TSCTokenPtr made = TokenOf(lexemes.items.back());
  tokens->AddLast(made);
  return made;
}
