// The key/group text format, lexical layer: the token record, the define record, the character
// classes and the lexer that cuts one whole text into tokens.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/list.h"
#include "platform/common/text.h"
#include "platform/files/files.h"

// Token kinds.
enum TSCTokenKind : int32_t {
  TSC_TOKEN_OPEN_BRACE = 1,   // "{"
  TSC_TOKEN_CLOSE_BRACE = 2,  // "}"
  TSC_TOKEN_HASH = 3,         // "#"
  TSC_TOKEN_SEMICOLON = 4,    // ";"
  TSC_TOKEN_COMMA = 5,        // ","
  TSC_TOKEN_EQUALS = 6,       // "="
  TSC_TOKEN_STRING = 7,
  TSC_TOKEN_NUMBER = 8,
  TSC_TOKEN_IDENT = 9,
  TSC_TOKEN_DEFINE = 10,
};

struct TTSCToken {
  int32_t kind = 0;
  String text;
  int32_t line = 0;
  int32_t column = 0;
};
using TSCTokenPtr = std::shared_ptr<TTSCToken>;

// The tokens of one text as a store loads them: a few words each, their texts one after another
// in one buffer. A 2 MB hiscore table is some 400,000 tokens; as separate token objects they took
// over a hundred megabytes and most of the start-up.
struct TSCLexeme {
  int32_t kind = 0;
  int32_t line = 0;
  int32_t column = 0;
  uint32_t start = 0;  // of its text in TSCLexemes::texts
  uint32_t size = 0;
};
struct TSCLexemes {
  std::vector<TSCLexeme> items;
  String texts;
  String TextOf(const TSCLexeme& lexeme) const { return texts.substr(lexeme.start, lexeme.size); }
};

// One "#define NAME VALUE" directive; filled by the parser.
struct TTSCDefine {
  String name;
  String value;
};
using TSCDefinePtr = std::shared_ptr<TTSCDefine>;

// The name of a token kind ("{", ..., "String", "Number", "Ident", "Define"); "Unknown" otherwise.
String TokenIDToMnemonic(int kind);

// Character classes of a one-character string (ASCII only; the empty string is in no class).
int IsCharNumeric(const String& c);     // 0-9 . -
int IsCharIdent(const String& c);       // 0-9 a-z A-Z _
int IsCharAlpha(const String& c);       // a-z A-Z
int IsCharWhitespace(const String& c);  // space and tab
// Whether the lexer would take the whole text as one number / one identifier.
int IsStringNumber(const String& s);
int IsStringIdent(const String& s);

class TTSCLexer {
 public:
  ~TTSCLexer() = default;

  TListPtr<TSCTokenPtr> tokens = CreateList<TSCTokenPtr>();
  // The same tokens, kept compactly; the Cut functions fill only these.
  TSCLexemes lexemes;
  int32_t line = 1;
  int32_t column = 0;
  String currentChar;  // the character an error of ErrorChar names
  int32_t pendingKind = 0;
  String text;
  int32_t position = 0;
  int32_t length = 0;

  // Raises "ERROR: Unknown character ('c') at line L, character C".
  [[noreturn]] void ErrorChar();
  // Raises "ERROR: " + message + " at line L, character C".
  [[noreturn]] void ErrorAtPos(const String& message);
  // Reads the whole source, decodes it by its first bytes and cuts it into `tokens`.
  // A source that cannot be read raises a TextError as well.
  void Lex(const std::string& path);
  void Lex(const StreamPtr& stream);
  // Cuts an already decoded text into `tokens`.
  void LexText(const String& source);
  // As Lex and LexText, but the tokens go only into `lexemes` (with the same errors).
  void Cut(const std::string& path);
  void Cut(const StreamPtr& stream);
  void CutText(String source);
  // Cutting one token at a time, so that a reader need not hold every token of a text at once:
  // Begin takes the decoded text (raising "File too large" as CutText does), then each Take
  // gives the next token, as CutText would list it, or false past the last one. Take raises
  // the errors CutText raises, at the token where CutText meets them.
  void Begin(String source);
  bool Take(TTSCToken& token);
  // The decoded text of a file or a stream, with the errors of Lex for one that cannot be read
  // (after Restart: nothing of an earlier text is left).
  String ReadSource(const std::string& path);
  String ReadSource(const StreamPtr& stream);
  // Back to a new lexer's state: no tokens, line 1, column 0, no text.
  void Restart();
  int koniecS(const String& text);
  void NextChar();
  String LexString(const String& quote);
  String LexIdent();
  String LexNumber();
  // One token at the current position, into `lexemes` and `tokens` alike.
  TSCTokenPtr NewToken(int32_t kind, const String& tokenText);

 private:
  // One token into `lexemes`.
  void Emit(const TTSCToken& token);
  // A token object of one of `lexemes`.
  TSCTokenPtr TokenOf(const TSCLexeme& lexeme) const;
  // `tokens` made from `lexemes`.
  void ListLexemes();

  // The character at the current position as text; empty past the end of the text.
  String CurrentChar() const { return position > length ? String() : String(1, current_); }

  char16_t current_ = 0;  // the character at the current position (0 at the end of the text)
};
using TSCLexerPtr = std::shared_ptr<TTSCLexer>;
