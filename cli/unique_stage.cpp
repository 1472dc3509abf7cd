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
constexpr std::size_t MOST_SPARE_BUFFERS = 64;

constexpr std::size_t SIZE_BYTES = 4;
constexpr std::size_t DIGITS_AT = sizeof(NameKey) + SIZE_BYTES;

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

std::size_t digitsAt(const char* at) { return static_cast<unsigned char>(at[DIGITS_AT]); }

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

UniqueStage::UniqueStage(NameParts& names) : names(names), parts(names.parts.size()) {
  spareBuffers.reserve(MOST_SPARE_BUFFERS);
}

void UniqueStage::take(std::size_t sequence, std::size_t firstLine, ConvertedChunk& chunk,
                       bool failed, std::function<void()> through) noexcept {
  // The parts are not looked at until the stage is known not to be cancelled: the names may be
  // gone then, with the run.
  const std::size_t count = parts.size();
  std::string& output = chunk.output;
  Buffers buffers;
  std::unique_lock<std::mutex> lock(mutex);
  if (!spareBuffers.empty()) {
    buffers = std::move(spareBuffers.back());
    spareBuffers.pop_back();
  }
  lock.unlock();
  std::uint32_t number = 0;
  try {
    buffers.parts.resize(count);
    for (std::vector<KeyedAt>& part : buffers.parts) part.clear();
    // A chunk of records is far below 4 GB: the reader holds no longer line than 256 MB.
    for (std::size_t at = 0; !failed && at < output.size(); at = after(output.data() + at, at)) {
      const NameKey key = keyAt(output.data() + at);
      buffers.parts[partOf(key, count)].push_back(
          KeyedAt{key, number++, static_cast<std::uint32_t>(at)});
    }
    buffers.kept.assign(number, 0);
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
    entry.names = std::move(buffers);
    entry.end = failed ? 0 : number;
    entry.partsLeft = count;
    entry.through = std::move(through);
  } catch (const std::bad_alloc&) {
    // Without room to keep the chunk's place, the chunks after it could not be weighed in order.
    names.holdsUnwritten = true;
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
    if (weighed) weigh(names.parts[index], chunk.names.parts[index], chunk);
    lock.lock();
    const bool full = chunk.end < chunk.names.kept.size();
    if (weighed && full) names.holdsUnwritten = true;
    if (weighed && (chunk.ends || full)) {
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
    if (spareBuffers.size() < spareBuffers.capacity()) {
      spareBuffers.push_back(std::move(chunk.names));
    }
  }
  part.busy = false;
  if (--busy == 0 && cancelled) idle.notify_all();
}

void UniqueStage::cancel(std::size_t written) {
  std::unique_lock<std::mutex> lock(mutex);
  abandon(lock);
  for (const Part& part : parts) {
    if (std::min(part.next, part.noneFrom) > written) names.holdsUnwritten = true;
  }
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
  // What stands in its output are keys, not names: none of it may be written. Where memory ran
  // out comes first, before any later line the chunk ended at.
  chunk.output.clear();
  chunk.events.clear();
  chunk.outOfMemory = OutOfMemoryAt{1, 0};
  chunk.badBytes.reset();
  chunk.stopped = false;
}

void UniqueStage::weigh(NamePart& part, const std::vector<KeyedAt>& names, Taken& chunk) {
  const char* const keyedNames = chunk.chunk->output.data();
  const std::size_t count = names.size();
  for (std::size_t j = 0; j < count && j < AHEAD; ++j) part.names.prefetch(names[j].key);
  for (std::size_t j = 0; j < count; ++j) {
    const KeyedAt& name = names[j];
    if (name.number >= chunk.end.load(std::memory_order_relaxed)) return;
    if (j + AHEAD < count) part.names.prefetch(names[j + AHEAD].key);
    try {
      switch (part.names.add(name.key)) {
        case NameSet::Seen::New:
          chunk.names.kept[name.number] = 1;
          continue;
        case NameSet::Seen::AgainOtherwiseWritten:
          // Written otherwise than the name kept, but perhaps as one dropped before.
          if (part.variants.add(NameKey::Written(textAt(keyedNames + name.offset))) ==
              NameSet::Seen::New) {
            ++part.otherwiseWritten;
          }
          break;
        case NameSet::Seen::Again:
          break;
      }
      ++part.dropped;
    } catch (const std::bad_alloc&) {
      // The names after it in the other parts are not weighed either.
      std::size_t end = chunk.end.load();
      while (name.number < end && !chunk.end.compare_exchange_weak(end, name.number)) {
      }
      return;
    }
  }
}

void UniqueStage::writeKept(Taken& taken) {
  ConvertedChunk& chunk = *taken.chunk;
  std::string& output = chunk.output;
  const std::vector<unsigned char>& kept = taken.names.kept;
  const std::size_t end = taken.end;
  // The names kept, as they were written, where their keyed names were; and the events' places.
  std::size_t written = 0;
  std::size_t event = 0;
  std::vector<ChunkEvent>& events = chunk.events;
  std::size_t at = 0;
  for (std::size_t number = 0; number < end; ++number) {
    for (; event < events.size() && events[event].outputAt <= at; ++event) {
      events[event].outputAt = written;
    }
    const char* const name = output.data() + at;
    const std::size_t next = after(name, at);
    if (kept[number]) {
      const std::size_t bytes = sizeAt(name) + 1;
      std::memmove(output.data() + written, name + (next - at - bytes), bytes);
      written += bytes;
    }
    at = next;
  }
  if (end < kept.size()) {
    // The chunk ends at the name that found no room, after the messages of the lines before it.
    const std::size_t line = lineAt(output.data() + at) - taken.firstLine + 1;
    if (!chunk.outOfMemory || chunk.outOfMemory->number > line) chunk.outOfMemory = {line, 0};
    // Before the line of bad bytes or the failing line the chunk ends at, if any.
    chunk.badBytes.reset();
    chunk.stopped = false;
    while (event < events.size() && events[event].outputAt <= at) {
      events[event++].outputAt = written;
    }
    events.resize(event);
  }
  for (; event < events.size(); ++event) events[event].outputAt = written;
  output.resize(written);
}

}  // namespace idn::cli
