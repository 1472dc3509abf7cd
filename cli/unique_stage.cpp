#include "cli/unique_stage.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <utility>

#include "core/chunk_conversion.h"

namespace idn::cli {

namespace {

// How many names ahead a part fetches the slot of: a table of millions of names is far from the
// processor, and each add would otherwise wait for memory.
constexpr std::size_t AHEAD = 16;

// Enough for the chunks in flight, which give theirs back.
constexpr std::size_t MOST_SPARE_OFFSETS = 64;

constexpr std::size_t SIZE_BYTES = 4;
constexpr std::size_t DIGITS_AT = sizeof(NameKey) + SIZE_BYTES;
constexpr unsigned char KEPT = 0x80;

NameKey keyAt(const char* at) {
  NameKey key;
  std::memcpy(&key, at, sizeof key);
  return key;
}

std::uint32_t sizeAt(const char* at) {
  std::uint32_t size;
  std::memcpy(&size, at + sizeof(NameKey), SIZE_BYTES);
  return size;
}

std::size_t digitsAt(const char* at) { return static_cast<unsigned char>(at[DIGITS_AT]) & ~KEPT; }

// The name as written at `at`, without its "\n".
std::string_view textAt(const char* at) {
  return std::string_view(at + DIGITS_AT + 1 + digitsAt(at), sizeAt(at));
}

// The offset of the name after the one at `at`, reading no more of it than its sizes.
std::size_t after(const char* at, std::size_t offset) {
  return offset + DIGITS_AT + 1 + digitsAt(at) + sizeAt(at) + 1;
}

std::size_t lineAt(const char* at) {
  std::size_t line = 0;
  std::from_chars(at + DIGITS_AT + 1, at + DIGITS_AT + 1 + digitsAt(at), line);
  return line;
}

// Which part a name goes to: by bits of its key that pick no slot in the part's table.
std::size_t partOf(const NameKey& key, std::size_t parts) {
  return static_cast<std::size_t>((std::uint64_t{key.same[1]} * parts) >> 32);
}

}  // namespace

void AppendKeyedName(const NameKey& key, std::string_view line, std::string_view input,
                     std::string& out) {
  // In one growth of `out`: an append for each piece cost as much as the hash of the name.
  const std::size_t at = out.size();
  out.resize(at + DIGITS_AT + 1 + line.size() + input.size() + 1);
  char* to = out.data() + at;
  std::memcpy(to, &key, sizeof key);
  to += sizeof key;
  const auto size = static_cast<std::uint32_t>(input.size());  // the reader holds no longer line
  std::memcpy(to, &size, SIZE_BYTES);
  to += SIZE_BYTES;
  *to++ = static_cast<char>(line.size());
  std::memcpy(to, line.data(), line.size());
  to += line.size();
  std::memcpy(to, input.data(), input.size());
  to[input.size()] = '\n';
}

bool NamePart::add(const NameKey& key, std::string_view input) {
  switch (names.add(key)) {
    case NameSet::Seen::New:
      return true;
    case NameSet::Seen::AgainOtherwiseWritten:
      // Written otherwise than the name kept, but perhaps as one dropped before.
      if (variants.add(NameKey::Written(input)) == NameSet::Seen::New) ++otherwiseWritten;
      break;
    case NameSet::Seen::Again:
      break;
  }
  ++dropped;
  return false;
}

UniqueStage::UniqueStage(NameParts& names) : names(names), parts(names.parts.size()) {
  spareOffsets.reserve(MOST_SPARE_OFFSETS);
}

void UniqueStage::take(std::size_t sequence, std::size_t firstLine, ConvertedChunk& chunk,
                       bool failed, std::function<void()> through) noexcept {
  // The parts are not looked at until the stage is known not to be cancelled: the names may be
  // gone then, with the run.
  const std::size_t count = parts.size();
  std::string& output = chunk.output;
  std::vector<std::vector<std::uint32_t>> offsets;
  std::unique_lock<std::mutex> lock(mutex);
  if (!spareOffsets.empty()) {
    offsets = std::move(spareOffsets.back());
    spareOffsets.pop_back();
  }
  lock.unlock();
  try {
    offsets.resize(count);
    for (std::vector<std::uint32_t>& part : offsets) part.clear();
    // A chunk of records is far below 4 GB: the reader holds no longer line than 256 MB.
    for (std::size_t at = 0; !failed && at < output.size(); at = after(output.data() + at, at)) {
      offsets[partOf(keyAt(output.data() + at), count)].push_back(static_cast<std::uint32_t>(at));
    }
  } catch (const std::bad_alloc&) {
    endBeforeFirstLine(chunk);
    failed = true;
  }
  lock.lock();
  if (cancelled) {
    lock.unlock();
    endBeforeFirstLine(chunk);
    through();
    return;
  }
  try {
    Taken& entry = taken.try_emplace(sequence).first->second;
    entry.chunk = &chunk;
    entry.firstLine = firstLine;
    entry.failed = failed;
    entry.ends = chunk.stopped || chunk.badBytes || chunk.outOfMemory;
    entry.offsets = std::move(offsets);
    entry.end = failed ? 0 : output.size();
    entry.partsLeft = count;
    entry.through = std::move(through);
  } catch (const std::bad_alloc&) {
    // Without room to keep the chunk's place, the chunks after it could not be weighed in order.
    names.full = true;
    abandon(lock);
    lock.unlock();
    endBeforeFirstLine(chunk);
    through();
    return;
  }
  // Any part left with chunks waiting has no thread weighing there: this one goes to each in
  // turn, from a part of its own, so that the threads bringing chunks spread over the parts.
  for (bool drove = true; drove && !cancelled;) {
    drove = false;
    for (std::size_t k = 0, part = sequence % count; k < count; ++k, part = (part + 1) % count) {
      if (!parts[part].busy && taken.count(parts[part].next) > 0) {
        drive(part, lock);
        drove = true;
      }
    }
  }
}

void UniqueStage::drive(std::size_t index, std::unique_lock<std::mutex>& lock) {
  Part& part = parts[index];
  part.busy = true;
  ++busy;
  for (;;) {
    const auto found = taken.find(part.next);
    if (cancelled || found == taken.end()) break;
    Taken& chunk = found->second;
    const std::size_t sequence = part.next;
    if (chunk.failed) part.noneFrom = std::min(part.noneFrom, sequence);
    const bool weighed = sequence < part.noneFrom;
    lock.unlock();
    if (weighed) weigh(names.parts[index], chunk.offsets[index], chunk);
    lock.lock();
    if (weighed && chunk.end < chunk.chunk->output.size()) names.full = true;
    if (weighed && (chunk.ends || chunk.end < chunk.chunk->output.size())) {
      part.noneFrom = std::min(part.noneFrom, sequence + 1);
    }
    ++part.next;
    if (--chunk.partsLeft > 0) continue;
    // Through: no other part holds it any more.
    auto node = taken.extract(found);
    lock.unlock();
    if (!chunk.failed) writeKept(chunk);
    chunk.through();
    lock.lock();
    if (spareOffsets.size() < spareOffsets.capacity()) {
      spareOffsets.push_back(std::move(chunk.offsets));
    }
  }
  part.busy = false;
  if (--busy == 0 && cancelled) idle.notify_all();
}

void UniqueStage::cancel() {
  std::unique_lock<std::mutex> lock(mutex);
  abandon(lock);
}

void UniqueStage::abandon(std::unique_lock<std::mutex>& lock) {
  cancelled = true;
  idle.wait(lock, [this] { return busy == 0; });
  std::map<std::size_t, Taken> left;
  left.swap(taken);
  lock.unlock();
  for (auto& [sequence, chunk] : left) {
    endBeforeFirstLine(*chunk.chunk);
    chunk.through();
  }
  lock.lock();
}

void UniqueStage::endBeforeFirstLine(ConvertedChunk& chunk) {
  // What stands in its output are keys, not names: none of it may be written.
  chunk.output.clear();
  chunk.events.clear();
  chunk.outOfMemory = OutOfMemoryAt{1, 0};
}

void UniqueStage::weigh(NamePart& part, const std::vector<std::uint32_t>& offsets, Taken& chunk) {
  char* const keyedNames = chunk.chunk->output.data();
  const std::size_t count = offsets.size();
  for (std::size_t j = 0; j < count && j < AHEAD; ++j) {
    part.names.prefetch(keyAt(keyedNames + offsets[j]));
  }
  for (std::size_t j = 0; j < count && offsets[j] < chunk.end.load(std::memory_order_relaxed);
       ++j) {
    if (j + AHEAD < count) part.names.prefetch(keyAt(keyedNames + offsets[j + AHEAD]));
    char* const at = keyedNames + offsets[j];
    try {
      if (part.add(keyAt(at), textAt(at))) at[DIGITS_AT] = static_cast<char>(at[DIGITS_AT] | KEPT);
    } catch (const std::bad_alloc&) {
      // The names after it in the other parts are not weighed either.
      std::size_t end = chunk.end.load();
      while (offsets[j] < end && !chunk.end.compare_exchange_weak(end, offsets[j])) {
      }
      return;
    }
  }
}

void UniqueStage::writeKept(Taken& taken) {
  ConvertedChunk& chunk = *taken.chunk;
  std::string& output = chunk.output;
  const std::size_t end = taken.end;
  const bool full = end < output.size();
  if (full) {
    // The chunk ends at the name that found no room, after the messages of the lines before it.
    const std::size_t line = lineAt(output.data() + end) - taken.firstLine + 1;
    if (!chunk.outOfMemory || chunk.outOfMemory->number > line) chunk.outOfMemory = {line, 0};
  }
  // The names kept, as they were written, where their keyed names were.
  std::size_t written = 0;
  std::size_t event = 0;
  std::vector<ChunkEvent>& events = chunk.events;
  for (std::size_t at = 0; at < end;) {
    for (; event < events.size() && events[event].outputAt <= at; ++event) {
      events[event].outputAt = written;
    }
    const char* const name = output.data() + at;
    const std::size_t next = after(name, at);
    if (static_cast<unsigned char>(name[DIGITS_AT]) & KEPT) {
      const std::size_t bytes = sizeAt(name) + 1;
      std::memmove(output.data() + written, name + (next - at - bytes), bytes);
      written += bytes;
    }
    at = next;
  }
  if (full) {
    while (event < events.size() && events[event].outputAt <= end) {
      events[event++].outputAt = written;
    }
    events.resize(event);
  }
  for (; event < events.size(); ++event) events[event].outputAt = written;
  output.resize(written);
}

}  // namespace idn::cli
