// Banks (bytes in memory, read and written at offsets) and text files.
#include "platform/files/files.h"

#include <algorithm>
#include <cstring>

#include "platform/common/errors.h"
#include "platform/files/files_internal.h"

namespace {

using files_internal::kReadError;

// Raises FrameworkError unless the bank exists and the whole range from offset to offset plus
// count lies inside it; every transfer, copy, peek and poke calls it before touching bytes.
void CheckBankRange(const BankPtr& bank, int64_t offset, int64_t count) {
  // The last test compares count with size minus offset, so a huge count cannot overflow a sum:
  // size 10, offset 8, count 3 fails since 3 > 2, while count 0 at offset 10 passes.
  if (!bank || offset < 0 || count < 0 || offset > bank->Size() || count > bank->Size() - offset)
    throw FrameworkError("Bank offset out of range");
}

}  // namespace

// ---- Banks ----

BankPtr CreateBank(int64_t size) { return std::make_shared<TBank>(std::max<int64_t>(0, size)); }

BankPtr LoadBank(const std::string& path) {
  std::vector<uint8_t> bytes;
  // A failed load gives null, not an empty bank, so callers must check.
  if (!LoadBytes(path, bytes)) return nullptr;
  auto bank = std::make_shared<TBank>();
  bank->bytes = std::move(bytes);
  return bank;
}

// A null bank reports size 0 instead of raising.
int64_t BankSize(const BankPtr& bank) { return bank ? bank->Size() : 0; }

void ResizeBank(const BankPtr& bank, int64_t size) {
  // A negative size becomes 0; growth fills with zeros, and a null bank is ignored.
  if (bank) bank->Resize(std::max<int64_t>(0, size));
}

int64_t ReadBank(const BankPtr& bank, const StreamPtr& stream, int64_t offset, int64_t count) {
  CheckBankRange(bank, offset, count);
  // The range is checked before the null-stream test, so a bad offset raises even without a
  // stream.
  if (!stream || count == 0) return 0;
  int64_t total = 0;
  // One Read may return fewer bytes than asked, so this loops until the first zero or negative
  // result: count 100 with reads of 60 then 0 returns 60, leaving the last 40 bytes unchanged.
  while (total < count) {
    int64_t n = stream->Read(bank->Buf() + offset + total, count - total);
    if (n <= 0) break;
    total += n;
  }
  return total;
}

int64_t WriteBank(const BankPtr& bank, const StreamPtr& stream, int64_t offset, int64_t count) {
  CheckBankRange(bank, offset, count);
  if (!stream || count == 0) return 0;
  // A single Write whose count is passed back as is, with no retry.
  return stream->Write(bank->Buf() + offset, count);
}

void CopyBank(const BankPtr& src, int64_t srcOffset, const BankPtr& dst, int64_t dstOffset,
              int64_t count) {
  CheckBankRange(src, srcOffset, count);
  CheckBankRange(dst, dstOffset, count);
  // memmove because source and destination may be the same bank with overlapping ranges; both
  // checks run first, so nothing is copied when either range fails.
  if (count > 0) std::memmove(dst->Buf() + dstOffset, src->Buf() + srcOffset, static_cast<size_t>(count));
}

int PeekByte(const BankPtr& bank, int64_t offset) {
  CheckBankRange(bank, offset, 1);
  return bank->bytes[static_cast<size_t>(offset)];
}

int PeekShort(const BankPtr& bank, int64_t offset) {
  CheckBankRange(bank, offset, 2);
  const uint8_t* p = bank->Buf() + offset;
  // Little-endian: bytes 34 12 give 0x1234, always 0..65535.
  return p[0] | (p[1] << 8);
}

int32_t PeekInt(const BankPtr& bank, int64_t offset) {
  CheckBankRange(bank, offset, 4);
  const uint8_t* p = bank->Buf() + offset;
  // Built unsigned so a shift into bit 31 is defined; the cast then makes FF FF FF FF read as -1.
  uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(v);
}

void PokeByte(const BankPtr& bank, int64_t offset, int value) {
  CheckBankRange(bank, offset, 1);
  // Only the low 8 bits are kept: 256 stores 0, -1 stores 255.
  bank->bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
}

void PokeShort(const BankPtr& bank, int64_t offset, int value) {
  CheckBankRange(bank, offset, 2);
  uint8_t* p = bank->Buf() + offset;
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

void PokeInt(const BankPtr& bank, int64_t offset, int32_t value) {
  CheckBankRange(bank, offset, 4);
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t* p = bank->Buf() + offset;
  // Byte i takes bits 8i to 8i+7, so 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- Text files ----

String DecodeText(const std::vector<uint8_t>& bytes) {
  const size_t n = bytes.size();
  String out;
  if (n >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff))) {
    const bool little = bytes[0] == 0xff;
    out.reserve((n - 2) / 2);
    // A last odd byte is not a whole character and is left out.
    for (size_t i = 2; i + 1 < n; i += 2) {
      // Each pair becomes one 16-bit unit as it stands (FE FF 00 41 gives 'A'); surrogate pairs
      // stay two units.
      unsigned lo = little ? bytes[i] : bytes[i + 1];
      unsigned hi = little ? bytes[i + 1] : bytes[i];
      out.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return out;
  }
  if (n >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    return FromUtf8(std::string(bytes.begin() + 3, bytes.end()));
  // Every byte maps to the character of the same code, so this path never fails.
  out.reserve(n);
  for (uint8_t b : bytes) out.push_back(static_cast<char16_t>(b));
  return out;
}

String LoadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!LoadBytes(path, bytes)) throw FrameworkError("Error reading file: " + path);
  return DecodeText(bytes);
}

String LoadText(const StreamPtr& stream) {
  if (!stream) throw FrameworkError(kReadError);
  return DecodeText(LoadBytes(stream));
}

std::vector<uint8_t> EncodeText(const String& text) {
  std::vector<uint8_t> out;
  bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 255; });
  // A one-byte text that begins like a signature would read back as something else: such a
  // text is written as UTF-16 as well.
  auto startsWith = [&text](std::u16string_view head) { return text.compare(0, head.size(), head) == 0; };
  // Written one byte per character, a text starting with U+00FF U+00FE would begin FF FE and
  // decode as UTF-16.
  if (startsWith(u"\u00ff\u00fe") || startsWith(u"\u00fe\u00ff") || startsWith(u"\u00ef\u00bb\u00bf"))
    wide = true;
  if (!wide) {
    out.reserve(text.size());
    // Every unit is at most 255 here, so the cast loses nothing and DecodeText's byte path
    // restores it.
    for (char16_t c : text) out.push_back(static_cast<uint8_t>(c));
    return out;
  }
  out.reserve(2 + text.size() * 2);
  // Always little-endian after FF FE, the order DecodeText reads first.
  out.push_back(0xff);
  out.push_back(0xfe);
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xff));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

bool SaveText(const String& text, const std::string& path) {
  return SaveBytesSafely(path, EncodeText(text));
}
