#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/name_set.h"
#include "platform/threads.h"

namespace idn::cli {

class UniqueNames;

// What unique's workers write of each name that converts, for the writer to weigh in input
// order: its key, the size of the name in four bytes, the number of its line in decimal after a
// byte that says how many digits it has, then the name as written and "\n".
void AppendKeyedName(const NameKey& key, std::string_view line, std::string_view input,
                     std::string& out);
// About how many bytes that takes beside the name.
constexpr std::size_t KEYED_NAME_EXTRA_BYTES = sizeof(NameKey) + 12;

// Weighs the keyed names of a list against those of `unique` and writes the new ones to standard
// output, and the messages between them to standard error, in the order they come. With `ahead`
// it does so on a thread of its own: the one set of names is filled in input order, and on the
// reader's thread it held up the reading, the hand-out and the writing of every chunk.
class UniqueWriter {
 public:
  UniqueWriter(UniqueNames& unique, const std::string& fileName, bool ahead);
  // Writes what is queued; what fails then is dropped, as another failure is on its way out.
  ~UniqueWriter();
  UniqueWriter(const UniqueWriter&) = delete;
  UniqueWriter& operator=(const UniqueWriter&) = delete;

  // Each throws what an earlier write threw: OutputError, or ListFileError when memory ran out.
  void names(std::string_view keyedNames) { put(keyedNames, true); }
  void messages(std::string_view text) { put(text, false); }
  // Waits until all is written.
  void finish();

 private:
  struct Item {
    std::string text;
    bool names;
  };
  static void run(void* writer);
  void put(std::string_view text, bool names);
  // Throws OutputError, or ListFileError when memory ran out.
  void write(std::string_view text, bool names);
  void weigh(std::string_view keyedNames);
  void rethrow();

  UniqueNames& unique;
  const std::string& fileName;
  std::string kept;
  std::string_view weighing;  // the line of the name being weighed

  std::mutex mutex;
  std::condition_variable added, written;  // an item was, to or from the queue
  std::deque<Item> queue;  // the front one is being written
  std::vector<std::string> spare;
  std::exception_ptr failure;
  bool closing = false;
  std::optional<SystemThread> thread;
};

}  // namespace idn::cli
