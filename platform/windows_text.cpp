// The system's encodings on Windows: its code pages, through MultiByteToWideChar and
// WideCharToMultiByte.
#include "platform/windows.h"

#include <algorithm>
#include <array>

#include "platform/system_text.h"

namespace idn {

namespace {

using windows::CALL_LIMIT;
using windows::Fail;

// A code page's number from its name: "CP1252", "WINDOWS-1252", or one of a few common names.
UINT codePageOf(const std::string& encoding) {
  std::string name;
  for (char c : encoding) name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  struct Alias {
    std::string_view name;
    UINT codePage;
  };
  static constexpr Alias ALIASES[] = {
      {"ASCII", 20127},      {"US-ASCII", 20127},   {"ISO-8859-1", 28591}, {"ISO-8859-2", 28592},
      {"ISO-8859-5", 28595}, {"ISO-8859-7", 28597}, {"ISO-8859-9", 28599}, {"ISO-8859-15", 28605},
      {"SHIFT_JIS", 932},    {"EUC-JP", 20932},     {"GBK", 936},          {"EUC-KR", 51949},
      {"BIG5", 950},         {"KOI8-R", 20866},
  };
  for (const Alias& alias : ALIASES) {
    if (name == alias.name) return alias.codePage;
  }
  for (std::string_view prefix : {"CP", "WINDOWS-"}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view number = std::string_view(name).substr(prefix.size());
    if (!number.empty() && number.size() <= 5 &&
        number.find_first_not_of("0123456789") == std::string_view::npos) {
      return static_cast<UINT>(std::stoul(std::string(number)));
    }
  }
  return 0;
}

// The code page of `encoding`, if Windows has it and its characters take one or two bytes, as
// every ANSI code page's do: the others need state or flags that these conversions lack.
UINT usableCodePage(const std::string& encoding, CPINFO& info, std::string& why) {
  const UINT codePage = codePageOf(encoding);
  if (codePage == 0 || !IsValidCodePage(codePage) || !GetCPInfo(codePage, &info)) {
    why = "no such code page on this system";
    return 0;
  }
  if (info.MaxCharSize > 2) {
    why = "only code pages of one or two bytes a character are read and written";
    return 0;
  }
  return codePage;
}

}  // namespace

struct SystemDecoder::Converter {
  UINT codePage = 0;
  std::array<bool, 256> lead{};  // bytes that open a two-byte character
  std::string fileName;

  std::size_t characterSize(char byte) const {
    return lead[static_cast<unsigned char>(byte)] ? 2 : 1;
  }

  // The end of the last whole character in `bytes`.
  std::size_t wholeCharacters(std::string_view bytes) const {
    std::size_t i = 0;
    while (i < bytes.size() && i + characterSize(bytes[i]) <= bytes.size()) {
      i += characterSize(bytes[i]);
    }
    return i;
  }

  // Appends the text of `bytes`, whole characters; false if one of them is invalid.
  bool convert(std::string_view bytes, std::u16string& out) const {
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    const int units =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (units == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_UNICODE_TRANSLATION) return false;
      Fail(fileName, error);
    }
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(units));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                        reinterpret_cast<wchar_t*>(out.data() + start), units);
    return true;
  }

  // Where the first invalid character of `bytes` starts. The system does not say, so the error
  // path asks it one character at a time.
  std::size_t firstInvalid(std::string_view bytes) const {
    std::u16string scratch;
    std::size_t i = 0;
    while (i < bytes.size() && convert(bytes.substr(i, characterSize(bytes[i])), scratch)) {
      i += characterSize(bytes[i]);
    }
    return i;
  }
};

SystemDecoder::SystemDecoder(const std::string& encoding, const std::string& fileName)
    : converter(std::make_unique<Converter>()) {
  CPINFO info;
  std::string why;
  converter->codePage = usableCodePage(encoding, info, why);
  if (converter->codePage == 0) {
    throw ListFileError(fileName + ": cannot read text in " + encoding + ": " + why);
  }
  for (int j = 0; j + 1 < MAX_LEADBYTES && info.LeadByte[j] != 0; j += 2) {
    for (int b = info.LeadByte[j]; b <= info.LeadByte[j + 1]; ++b) converter->lead[b] = true;
  }
  converter->fileName = fileName;
}

SystemDecoder::~SystemDecoder() = default;

DecodedBytes SystemDecoder::decode(std::string_view bytes, std::u16string& out) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::string_view rest = bytes.substr(done);
    const std::string_view slice =
        rest.substr(0, converter->wholeCharacters(rest.substr(0, CALL_LIMIT)));
    if (slice.empty()) break;  // a character the next piece completes
    if (!converter->convert(slice, out)) {
      const std::size_t valid = converter->firstInvalid(slice);
      converter->convert(slice.substr(0, valid), out);
      return {done + valid, true};
    }
    done += slice.size();
  }
  return {done, false};
}

// The code pages read here hold no state between characters.
void SystemDecoder::finish(std::u16string&) {}

bool AppendInSystemEncoding(std::u16string_view text, const std::string& encoding,
                            const std::string& fileName, std::string& out) {
  CPINFO info;
  std::string why;
  const UINT codePage = usableCodePage(encoding, info, why);
  if (codePage == 0) {
    throw ListFileError(fileName + ": cannot write text in " + encoding + ": " + why);
  }
  while (!text.empty()) {
    std::size_t size = std::min(text.size(), CALL_LIMIT);
    // A slice must not part a surrogate pair.
    if (size < text.size() && text[size - 1] >= 0xD800 && text[size - 1] < 0xDC00) --size;
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    BOOL lacking = FALSE;
    const int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units,
                                          static_cast<int>(size), nullptr, 0, nullptr, &lacking);
    if (bytes == 0) Fail(fileName, GetLastError());
    if (lacking) return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(bytes));
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, static_cast<int>(size),
                        out.data() + start, bytes, nullptr, nullptr);
    text.remove_prefix(size);
  }
  return true;
}

}  // namespace idn
