// idnlist: converts lists of domain names between Unicode and ACE form, for scripts and pipes.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "cli/file_conversion.h"
#include "cli/input_file.h"
#include "cli/messages.h"
#include "core/standard_names.h"
#include "files/list_file.h"
#include "platform/input_file.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/threads.h"

namespace {

using idn::cli::Options;
using idn::cli::Request;
using idn::cli::SayError;

constexpr int EXIT_CONVERTED = 0;
constexpr int EXIT_LINE_FAILED = 1;
constexpr int EXIT_TROUBLE = 2;

int writeFailed(const idn::OutputError& failure) {
  SayError(std::string("cannot write the output: ") + failure.what());
  return EXIT_TROUBLE;
}

enum class FileResult { Done, Flagged, LineFailed };

// `unique` is set for the unique command.
FileResult convertPath(const std::string& path, const Options& options,
                       const idn::StandardStreams& streams, idn::WorkerPool& pool,
                       idn::cli::UniqueNames* unique) {
  idn::InputFile input = idn::cli::OpenInput(path, streams);
  const idn::ListOptions list{
      options.direction, options.keepGoing ? idn::OnError::KeepGoing : idn::OnError::Stop,
      options.lines, options.rules,
      options.work == Options::Work::CheckLookalikes ? idn::Work::CheckLookalikes
                                                     : idn::Work::Convert,
      options.zoneOutput, options.inPlaceOfFailure, options.field, options.display,
      options.verbose, options.watch};
  const idn::cli::Messages messages =
      streams.errorApart() ? idn::cli::Messages::Apart : idn::cli::Messages::BetweenLines;
  const idn::ListCounts counts =
      unique ? unique->convertFile(input, list, pool, messages)
             : idn::cli::ConvertFile(input, list, options.format, pool, messages);
  return counts.failed > 0    ? FileResult::LineFailed
         : counts.flagged > 0 ? FileResult::Flagged
                              : FileResult::Done;
}

int convertAll(const Options& options, const idn::StandardStreams& streams) {
  int status = EXIT_CONVERTED;
  // One pool for the whole run; the calling thread is one of its CPUs. A run holds its memory
  // for moments: each worker may keep an arena of its own.
  idn::WorkerPool pool(idn::ProcessorCount() - 1, idn::ArenaSharing::UnderALimit);
  // The names of every file, for unique: a name in a second file may be one of the first.
  std::optional<idn::cli::UniqueNames> unique;
  if (options.work == Options::Work::Unique) unique.emplace(pool);
  try {
    // The records of every file under one header, as one table.
    idn::WriteStandardOutput(idn::cli::RecordHeader(options.format));
    for (const std::string& file : options.files) {
      try {
        const FileResult result =
            convertPath(file, options, streams, pool, unique ? &*unique : nullptr);
        // A flagged name is a finding, not a failure: the check goes on.
        if (result != FileResult::Done) status = std::max(status, EXIT_LINE_FAILED);
        if (result == FileResult::LineFailed && !options.keepGoing) break;
      } catch (const idn::ListFileError& error) {
        SayError(error.what());
        status = EXIT_TROUBLE;
        if (!options.keepGoing) break;
      }
    }
    if (unique) SayError(unique->summary());
  } catch (const idn::OutputError& failure) {
    return writeFailed(failure);
  } catch (const std::exception& error) {
    // Out of memory on a line of gigabytes, say: still a message and a failing status.
    SayError(error.what());
    return EXIT_TROUBLE;
  }
  return status;
}

// The watch list is given back with the process, not a string at a time on the way out: for
// 100,000 watched names that took a third as long as reading them. Kept where a volatile store
// must put it, so that the list stays reachable and a leak checker does not report it.
const std::shared_ptr<const idn::WatchList>* volatile keptWatchList = nullptr;

// The watched names of `path`, one a line in either form, blank lines and white space at either
// end left out; false, with a message, if the file cannot be read or a name in it decoded.
bool readWatchList(Options& options) {
  const std::string& path = options.watchFile;
  std::vector<std::u16string> names;
  std::vector<std::size_t> lines;
  try {
    const std::u16string text = idn::ReadListFile(path);
    std::size_t number = 0;
    for (std::size_t begin = 0; begin <= text.size();) {
      std::size_t end = text.find_first_of(u"\r\n", begin);
      if (end == std::u16string::npos) end = text.size();
      ++number;
      std::u16string_view line = std::u16string_view(text).substr(begin, end - begin);
      while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
      while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
      if (!line.empty()) {
        names.emplace_back(line);
        lines.push_back(number);
      }
      begin = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
  } catch (const idn::ListFileError& error) {
    SayError(error.what());
    return false;
  }
  std::size_t failedAt = 0;
  std::string reason;
  options.watch = idn::MakeWatchList(names, failedAt, reason);
  if (!options.watch) {
    std::string message = idn::cli::QuoteArgument(path);
    if (failedAt < lines.size()) message.append(":").append(std::to_string(lines[failedAt]));
    SayError(message.append(": ").append(reason).append(" (a watched name)"));
    return false;
  }
  keptWatchList = new std::shared_ptr<const idn::WatchList>(options.watch);
  return true;
}

int show(std::string_view text) {
  try {
    idn::WriteStandardOutput(text);
  } catch (const idn::OutputError& failure) {
    return writeFailed(failure);
  }
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  const idn::StandardStreams streams;
  // Once, before anything is read or said: every message then comes in one language, and in the
  // locale's encoding.
  idn::UseTheEnvironmentsLocale();
  const Request request = idn::cli::ParseArguments(idn::CommandLineArguments(argc, argv));
  switch (request.action) {
    case Request::Action::Refuse:
      SayError(request.error);
      idn::cli::Say(idn::cli::USAGE);
      return EXIT_TROUBLE;
    case Request::Action::ShowHelp:
      return show(std::string(idn::cli::USAGE) + "\n" + std::string(idn::cli::HELP));
    case Request::Action::ShowVersion:
      return show(std::string("idnlist ") + IDNLIST_VERSION + "\n");
    case Request::Action::Convert:
      break;
  }
#ifndef IDN_ICU
  if (request.options.work == Options::Work::CheckLookalikes) {
    SayError("this idnlist was built without ICU, which check needs");
    return EXIT_TROUBLE;
  }
#endif
  Options options = request.options;
  if (!options.watchFile.empty() && !readWatchList(options)) return EXIT_TROUBLE;
  return convertAll(options, streams);
}
