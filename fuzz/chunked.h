#pragma once
// What the fuzzers of the finders share: text converted in the chunks a reader cuts, joined as
// the ordered writer joins them, to be compared with the text converted whole.
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/chunk_conversion.h"

namespace idn::fuzz {

// `text` read in the pieces `sizes`: after each piece, `cut(sent, read)` says where the text
// read so far may end a chunk (`sent` where it may not yet), `convert` converts each chunk, and
// the rest goes at the end. Lines are numbered, and events placed in the output, across the
// chunks; a chunk that stops ends it all.
template <typename Cut, typename Convert>
ConvertedChunk inChunks(std::string_view text, const std::vector<std::size_t>& sizes, Cut cut,
                        Convert convert) {
  ConvertedChunk all;
  std::size_t sent = 0, read = 0;
  const auto send = [&](std::size_t end) {
    ConvertedChunk chunk = convert(text.substr(sent, end - sent));
    for (ChunkEvent& event : chunk.events) {
      if (auto* error = std::get_if<LineError>(&event.what)) error->number += all.counts.lines;
      if (auto* warning = std::get_if<LineWarning>(&event.what)) {
        warning->number += all.counts.lines;
      }
      event.outputAt += all.output.size();
      all.events.push_back(std::move(event));
    }
    all.output += chunk.output;
    all.counts.lines += chunk.counts.lines;
    all.stopped = chunk.stopped;
    sent = end;
  };
  for (const std::size_t piece : sizes) {
    read += piece;
    const std::size_t end = cut(sent, read);
    if (end > sent) send(end);
    if (all.stopped) return all;
  }
  if (sent < text.size()) send(text.size());
  return all;
}

// The same errors and warnings, for the same lines, at the same places in the output.
inline bool sameEvents(const std::vector<ChunkEvent>& a, const std::vector<ChunkEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (a[j].outputAt != b[j].outputAt || a[j].what.index() != b[j].what.index()) return false;
    if (const auto* x = std::get_if<LineError>(&a[j].what)) {
      const auto& y = std::get<LineError>(b[j].what);
      if (x->number != y.number || x->column != y.column || x->text != y.text ||
          x->message != y.message) {
        return false;
      }
    } else if (const auto* w = std::get_if<LineWarning>(&a[j].what)) {
      const auto& v = std::get<LineWarning>(b[j].what);
      if (w->number != v.number || w->text != v.text || w->message != v.message) return false;
    }
  }
  return true;
}

}  // namespace idn::fuzz
