#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/list_file_error.h"
#include "text/utf8.h"

namespace idn {

// Text in an encoding of the system's: iconv's names on POSIX; on Windows "CP" and a code page of
// one or two bytes a character, or a few common names for them ("ISO-8859-1", "EUC-JP").
class SystemDecoder {
 public:
  // Throws ListFileError "fileName: cannot read text in ENCODING: reason".
  SystemDecoder(const std::string& encoding, const std::string& fileName);
  ~SystemDecoder();
  SystemDecoder(const SystemDecoder&) = delete;
  SystemDecoder& operator=(const SystemDecoder&) = delete;

  // Appends the text of the whole characters at the start of `bytes`.
  DecodedBytes decode(std::string_view bytes, std::u16string& out);
  // Lets a stateful encoding give what it still holds back, at the end of the file.
  void finish(std::u16string& out);

 private:
  struct Converter;
  std::unique_ptr<Converter> converter;
};

// Appends `text` in `encoding` (named as for SystemDecoder) to `out`. Returns false if the
// encoding lacks one of its characters, or stands one in by a lookalike. Throws ListFileError
// "fileName: cannot write text in ENCODING: reason".
bool AppendInSystemEncoding(std::u16string_view text, const std::string& encoding,
                            const std::string& fileName, std::string& out);

}  // namespace idn
