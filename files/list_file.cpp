/*
 * Reads a list file into UTF-16 and writes one back. Reading passes the file in chunks through one
 * decoder, which carries its state from chunk to chunk until it is finished. Writing encodes the
 * whole text in memory first, so an encoding error is thrown before the old file is touched.
 */
#include "files/list_file.h"

#include <memory>

#include "files/system_encoding.h"
#include "platform/input_file.h"
#include "platform/replace_file.h"
#include "platform/system_text.h"
#include "text/utf8.h"

namespace idn {

namespace {

constexpr std::string_view UTF8_BOM{"\xEF\xBB\xBF", 3};
constexpr std::size_t READ_CHUNK = std::size_t{1} << 20;

std::string encodeText(const std::string& path, std::u16string_view text,
                       const std::string& encoding) {
  const std::size_t lone = FindLoneSurrogate(text);
  if (lone != std::u16string_view::npos) {
    throw ListFileError(path + ": the text holds a lone surrogate at unit " + std::to_string(lone) +
                        ", which no Unicode file can carry");
  }
  std::string bytes;
  if (IsUtf8Name(encoding)) {
    AppendUtf8FromUtf16(text, bytes);
    return bytes;
  }
  if (AppendInSystemEncoding(text, encoding, path, bytes)) return bytes;
  // Rather than lose the characters the encoding lacks, the file becomes UTF-8 with a mark that
  // says so to any reader.
  bytes.assign(UTF8_BOM);
  AppendUtf8FromUtf16(text, bytes);
  return bytes;
}

}  // namespace

std::u16string ReadListFile(const std::string& path) {
  InputFile file(path, path);
  ListFileDecoder decoder(path);
  std::u16string text;
  // Each UTF-8 byte gives at most one UTF-16 unit: the three bytes of a euro sign become one.
  if (const auto size = file.regularFileSize()) text.reserve(static_cast<std::size_t>(*size));
  const auto buffer = std::make_unique<char[]>(READ_CHUNK);
  while (const std::size_t count = file.read(buffer.get(), READ_CHUNK)) {
    decoder.feed(std::string_view(buffer.get(), count), text);
  }
  // Gives out what the decoder still holds, such as a last line outside ASCII with no line break,
  // and throws if the file ends inside a character.
  decoder.finish(text);
  return text;
}

void WriteListFile(const std::string& path, std::u16string_view text) {
  WriteListFile(path, text, SystemEncoding());
}

void WriteListFile(const std::string& path, std::u16string_view text, const std::string& encoding) {
  ReplaceFileContents(path, encodeText(path, text, encoding));
}

}  // namespace idn
