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
// about a megabyte). The writer keeps a few buffers for the reader to copy the next ones to.
constexpr std::size_t MOST_QUEUED = 16;
constexpr std::size_t MOST_SPARE = 4;
constexpr std::size_t STACK_SIZE = std::size_t{1} << 18;

}  // namespace

void AppendKeyedName(const NameKey& key, std::string_view line, std::string_view input,
                     std::string& out) {
  // In one growth of `out`: an append for each piece cost as much as the hash of the name.
  const std::size_t at = out.size();
  out.resize(at + sizeof key + 1 + line.size() + input.size() + 1);
  char* to = out.data() + at;
  std::memcpy(to, &key, sizeof key);
  to += sizeof key;
  *to++ = static_cast<char>(line.size());
  std::memcpy(to, line.data(), line.size());
  to += line.size();
  std::memcpy(to, input.data(), input.size());
  to[input.size()] = '\n';
}

UniqueWriter::UniqueWriter(UniqueNames& unique, const std::string& fileName, bool ahead)
    : unique(unique), fileName(fileName) {
  if (!ahead) return;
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
    if (writer.spare.size() < MOST_SPARE) writer.spare.push_back(std::move(item.text));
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
  entries.clear();
  while (!bytes.empty()) {
    Entry& entry = entries.emplace_back();
    std::memcpy(&entry.key, bytes.data(), sizeof entry.key);
    const std::size_t digits = static_cast<unsigned char>(bytes[sizeof entry.key]);
    entry.line = bytes.substr(sizeof entry.key + 1, digits);
    bytes.remove_prefix(sizeof entry.key + 1 + digits);
    const std::size_t end = bytes.find('\n') + 1;
    entry.text = bytes.substr(0, end);
    bytes.remove_prefix(end);
  }
  if (!entries.empty()) weighing = entries.front().line;
  constexpr std::size_t AHEAD = 16;
  for (std::size_t j = 0; j < entries.size(); ++j) {
    if (j + AHEAD < entries.size()) unique.prefetch(entries[j + AHEAD].key);
    const std::string_view line = entries[j].text;
    weighing = entries[j].line;
    if (unique.add(entries[j].key, line.substr(0, line.size() - 1))) kept.append(line);
  }
  WriteStandardOutput(kept);
}

}  // namespace idn::cli
