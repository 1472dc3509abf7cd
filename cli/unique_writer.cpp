#include "cli/unique_writer.h"

#include <charconv>
#include <cstring>
#include <new>

#include "cli/file_conversion.h"
#include "core/chunk_conversion.h"
#include "platform/output.h"

namespace idn::cli {

namespace {

// Chunks waiting for the writer keep the reader going while the system has yet to run the writer,
// which on a busy machine may take a while; more would only hold memory (a chunk is at most
// about a megabyte). The writer keeps the buffers that come back, for the reader to copy the
// next ones to: a buffer freed and taken again cost the reader the faults of fresh pages, more
// than the copy itself.
constexpr std::size_t MOST_QUEUED = 16;
constexpr std::size_t STACK_SIZE = std::size_t{1} << 18;
// How many names ahead the writer fetches the slot of: a table of millions of names is far from
// the processor, and each add would otherwise wait for memory.
constexpr std::size_t AHEAD = 16;

constexpr std::size_t SIZE_BYTES = 4;

NameKey keyAt(const char* at) {
  NameKey key;
  std::memcpy(&key, at, sizeof key);
  return key;
}

// One name of what the workers wrote.
struct KeyedName {
  NameKey key;
  std::string_view line;  // its number in decimal
  std::string_view text;  // the name as written, and "\n"
};

// The name at `at`, and `at` moved past it.
KeyedName readKeyedName(const char*& at) {
  KeyedName name;
  name.key = keyAt(at);
  at += sizeof name.key;
  std::uint32_t size;
  std::memcpy(&size, at, SIZE_BYTES);
  at += SIZE_BYTES;
  const std::size_t digits = static_cast<unsigned char>(*at++);
  name.line = std::string_view(at, digits);
  at += digits;
  name.text = std::string_view(at, size + 1);
  at += size + 1;
  return name;
}

// `at` moved past the name there, reading no more of it than its sizes.
const char* nextKeyedName(const char* at) {
  std::uint32_t size;
  std::memcpy(&size, at + sizeof(NameKey), SIZE_BYTES);
  const std::size_t digits = static_cast<unsigned char>(at[sizeof(NameKey) + SIZE_BYTES]);
  return at + sizeof(NameKey) + SIZE_BYTES + 1 + digits + size + 1;
}

}  // namespace

void AppendKeyedName(const NameKey& key, std::string_view line, std::string_view input,
                     std::string& out) {
  // In one growth of `out`: an append for each piece cost as much as the hash of the name.
  const std::size_t at = out.size();
  out.resize(at + sizeof key + SIZE_BYTES + 1 + line.size() + input.size() + 1);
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

UniqueWriter::UniqueWriter(UniqueNames& unique, const std::string& fileName, bool ahead)
    : unique(unique), fileName(fileName) {
  if (!ahead) return;
  // Every buffer there may be at once, so that handing one back never allocates.
  spare.reserve(MOST_QUEUED + 1);
  thread.emplace(&UniqueWriter::run, this, STACK_SIZE);
  if (!thread->started()) thread.reset();
}

UniqueWriter::~UniqueWriter() {
  if (!thread) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    closing = true;
  }
  added.notify_one();
  thread.reset();  // joins it once the queue is written
}

void UniqueWriter::put(std::string_view text, bool names) {
  if (!thread) {
    write(text, names);
    return;
  }
  std::string copy;
  {
    std::unique_lock<std::mutex> lock(mutex);
    written.wait(lock, [this] { return queue.size() < MOST_QUEUED || failure; });
    rethrow();
    if (!spare.empty()) {
      copy = std::move(spare.back());
      spare.pop_back();
    }
  }
  copy.assign(text);
  {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(Item{std::move(copy), names});
  }
  added.notify_one();
}

void UniqueWriter::finish() {
  if (!thread) return;
  std::unique_lock<std::mutex> lock(mutex);
  written.wait(lock, [this] { return queue.empty() || failure; });
  rethrow();
}

void UniqueWriter::rethrow() {
  if (failure) std::rethrow_exception(failure);
}

void UniqueWriter::run(void* context) {
  UniqueWriter& writer = *static_cast<UniqueWriter*>(context);
  std::unique_lock<std::mutex> lock(writer.mutex);
  for (;;) {
    writer.added.wait(lock, [&writer] { return !writer.queue.empty() || writer.closing; });
    if (writer.queue.empty()) return;
    Item& item = writer.queue.front();
    if (!writer.failure) {
      lock.unlock();
      std::exception_ptr failed;
      try {
        writer.write(item.text, item.names);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      writer.failure = failed;
    }
    item.text.clear();
    writer.spare.push_back(std::move(item.text));
    writer.queue.pop_front();
    writer.written.notify_one();
  }
}

void UniqueWriter::write(std::string_view text, bool names) {
  if (!names) {
    WriteStandardError(text);
    return;
  }
  try {
    weigh(text);
  } catch (const std::bad_alloc&) {
    // The names before it are written; the one the set found no room for is named.
    WriteStandardOutput(kept);
    std::size_t line = 0;
    std::from_chars(weighing.data(), weighing.data() + weighing.size(), line);
    throw OutOfMemoryError(fileName, line, 0);
  }
}

void UniqueWriter::weigh(std::string_view bytes) {
  kept.clear();
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  const char* ahead = at;
  for (std::size_t n = 0; n < AHEAD && ahead != end; ++n, ahead = nextKeyedName(ahead)) {
    unique.prefetch(keyAt(ahead));
  }
  while (at != end) {
    if (ahead != end) {
      unique.prefetch(keyAt(ahead));
      ahead = nextKeyedName(ahead);
    }
    const KeyedName name = readKeyedName(at);
    weighing = name.line;
    if (unique.add(name.key, name.text.substr(0, name.text.size() - 1))) kept.append(name.text);
  }
  WriteStandardOutput(kept);
}

}  // namespace idn::cli
