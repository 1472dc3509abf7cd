// The list-file reader on any bytes, whole and in pieces of random size: the same text or the
// same error either way, and no other error than ListFileError.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/list_file.h"
#include "fuzz/fuzz_input.h"

namespace {

struct Outcome {
  std::u16string text;
  std::optional<std::string> error;
};

Outcome read(std::string_view bytes, const char* encoding, const std::size_t* sizes,
             std::size_t pieces) {
  Outcome outcome;
  try {
    idn::ListFileDecoder decoder("names.txt", encoding);
    std::size_t at = 0;
    for (std::size_t j = 0; j < pieces; ++j) {
      decoder.feed(bytes.substr(at, sizes[j]), outcome.text);
      at += sizes[j];
    }
    decoder.finish(outcome.text);
  } catch (const idn::ListFileError& error) {
    outcome.error = error.what();
  }
  return outcome;
}

std::uint32_t hash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;
  for (std::size_t j = 0; j < size; ++j) h = (h ^ data[j]) * 16777619u;
  return h;
}

// UTF-8 takes the decoder's own path; the others go through the system's converter (iconv, one
// of them stateful; on Windows its code pages, where GB18030 and ISO-2022-JP are refused alike
// whole and in pieces).
constexpr const char* ENCODINGS[] = {"UTF-8", "ISO-8859-1", "SHIFT_JIS", "GB18030", "ISO-2022-JP"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::size_t> sizes = idn::fuzz::pieceSizes(size, hash(data, size));
  const std::size_t whole[] = {size};
  for (const char* encoding : ENCODINGS) {
    const Outcome once = read(bytes, encoding, whole, 1);
    const Outcome inPieces = read(bytes, encoding, sizes.data(), sizes.size());
    idn::fuzz::check(once.error == inPieces.error);
    idn::fuzz::check(once.error || once.text == inPieces.text);
  }
  return 0;
}
