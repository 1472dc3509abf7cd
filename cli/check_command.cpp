#include "cli/check_command.h"

#include <cstdint>
#include <deque>
#include <new>
#include <vector>

#include "cli/file_conversion.h"
#include "cli/messages.h"
#include "codec/punycode.h"
#include "core/chunk_conversion.h"
#include "files/list_file.h"
#include "files/system_encoding.h"
#include "idna/lookalike.h"
#include "idna/uts46.h"
#include "text/quoting.h"
#include "text/utf8.h"

namespace idn::cli {

namespace {

constexpr std::size_t READ_SIZE = std::size_t{1} << 16;
constexpr std::size_t SHOWN_NAME_UNITS = 80;
constexpr std::size_t SHOWN_FINDING_UNITS = 200;

// What the check made of a name it did not pass on as clean.
struct Verdict {
  bool unreadable = false;
  std::string shown;                  // the name in both forms, for a warning
  std::vector<std::string> findings;  // quoted, for a warning
};

// Passes clean names through as the list core's converter; for each other name it keeps a
// verdict, in order, while the list core reports the line by its number.
class LookalikeNames final : public NameConverter {
 public:
  explicit LookalikeNames(NameRules rules) : rules(rules) {}

  bool convert(std::string_view name, std::string& out, std::string& reason) override {
    if (rules == NameRules::Plain && IsPlainAsciiName(name)) {
      out.append(name);
      return true;
    }
    wide.clear();
    // Bytes that are not UTF-8 fail the name, as with every converter: the list core then finds
    // them and ends the chunk there, with no verdict to keep.
    if (AppendUtf16FromUtf8(name, wide, Utf8Input::Whole).invalid) return false;
    Verdict verdict;
    try {
      const LookalikeReport report = CheckLookalikes(wide, rules);
      if (report.findings.empty()) {
        out.append(name);
        return true;
      }
      verdict.shown = QuoteForMessage(report.unicode, SHOWN_NAME_UNITS, report.hidden) + " (" +
                      QuoteForMessage(report.ace, SHOWN_NAME_UNITS, report.hidden) + ")";
      for (const std::u16string& finding : report.findings) {
        verdict.findings.push_back(QuoteForMessage(finding, SHOWN_FINDING_UNITS));
      }
    } catch (const PunycodeError& error) {
      verdict.unreadable = true;
      reason = error.what();
    } catch (const Uts46Error& error) {
      verdict.unreadable = true;
      reason = error.what();
    }
    verdicts.push_back(std::move(verdict));
    return false;
  }

  std::deque<Verdict> verdicts;

 private:
  NameRules rules;
  std::u16string wide;
};

class Check {
 public:
  Check(const std::string& fileName, const ListFileDecoder& decoder, const Options& options)
      : fileName(fileName), decoder(decoder), keepGoing(options.keepGoing), names(options.rules) {}

  const CheckOutcome& outcome() const { return result; }
  bool stopped() const { return stop; }
  // True once the checked text itself was at fault (bytes that are not UTF-8, no memory left).
  bool faulted() const { return fault; }

  std::size_t linesChecked() const { return linesBefore; }

  // Checks the whole lines at the start of `text` and keeps the rest there. The first `checked`
  // bytes of `text` are known to hold no line break: a long line is not searched again at every
  // read.
  void wholeLines(std::string& text, std::size_t checked) {
    const std::size_t end = LastLineEnd(text, checked > 0 ? checked - 1 : 0);
    if (end == 0) return;
    lines(std::string_view(text).substr(0, end), false);
    text.erase(0, end);
  }

  // `last` if nothing follows `text` in the file.
  void lines(std::string_view text, bool last) {
    if (stop || text.empty()) return;
    const ConvertedChunk chunk =
        ConvertLines(text, ListOptions{.onError = OnError::KeepGoing}, names);
    std::size_t written = 0;
    for (const ChunkError& error : chunk.errors) {
      WriteStandardOutput(std::string_view(chunk.output).substr(written, error.outputAt - written));
      written = error.outputAt;
      const Verdict verdict = std::move(names.verdicts.front());
      names.verdicts.pop_front();
      LineError line = error.line;
      line.number += linesBefore;
      if (verdict.unreadable) {
        ReportLine(fileName, line);
        result.failed = true;
        if (!keepGoing) {
          stop = true;
          return;
        }
        continue;
      }
      result.flagged = true;
      for (const std::string& finding : verdict.findings) {
        SayError(fileName + ":" + std::to_string(line.number) + ": " + verdict.shown + ": " +
                 finding);
      }
    }
    WriteStandardOutput(std::string_view(chunk.output).substr(written));
    if (chunk.badBytes || chunk.outOfMemory) {
      stop = fault = true;
      if (chunk.badBytes) {
        throw decoder.uncheckedFault(checkedBytes + chunk.badBytes->at,
                                     chunk.badBytes->cutOff && last);
      }
      throw OutOfMemoryError(fileName, linesBefore + chunk.outOfMemory->number,
                             chunk.outOfMemory->bytes);
    }
    linesBefore += chunk.lines;
    checkedBytes += text.size();
  }

 private:
  const std::string& fileName;
  const ListFileDecoder& decoder;
  bool keepGoing;
  LookalikeNames names;
  CheckOutcome result;
  std::size_t linesBefore = 0;
  std::uint64_t checkedBytes = 0;  // of the decoded text, before the next lines
  bool stop = false;
  bool fault = false;
};

}  // namespace

CheckOutcome CheckFile(InputFile& input, const Options& options) {
  const std::string& fileName = input.name();
  ListFileDecoder decoder(fileName, input.givesUtf8() ? "UTF-8" : SystemEncoding());
  Check check(fileName, decoder, options);
  std::vector<char> buffer(READ_SIZE);
  std::string text;
  std::size_t checked = 0;  // bytes of `text` known to hold no line break
  try {
    while (!check.stopped()) {
      const std::size_t got = input.read(buffer.data(), buffer.size());
      if (got == 0) {
        decoder.finish(text);
        check.lines(text, true);
        break;
      }
      decoder.feed(std::string_view(buffer.data(), got), text);
      check.wholeLines(text, checked);
      checked = text.size();
    }
  } catch (const ListFileError&) {
    // The whole lines before the bad bytes are checked; the line holding them is not.
    if (!check.faulted()) {
      check.wholeLines(text, checked);
      if (check.stopped()) return check.outcome();
    }
    throw;
  } catch (const std::bad_alloc&) {
    // A line longer than memory: the whole lines before it are checked, and it is named.
    check.wholeLines(text, checked);
    const std::size_t bytes = text.size();
    text = std::string();
    throw OutOfMemoryError(fileName, check.linesChecked() + 1, bytes);
  }
  return check.outcome();
}

}  // namespace idn::cli
