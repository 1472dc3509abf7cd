#include "cli/messages.h"

#include <cstdio>

#include "batch/quoting.h"

namespace idn::cli {

namespace {

constexpr std::size_t SHOWN_LINE_UNITS = 80;

}  // namespace

void Say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void SayError(std::string_view message) { Say("idnlist: " + std::string(message) + "\n"); }

void ReportLine(std::string_view fileName, const LineError& error) {
  SayError(std::string(fileName) + ":" + std::to_string(error.number) + ": " + error.message +
           " in \"" + QuoteForMessage(error.text, SHOWN_LINE_UNITS) + "\"");
}

}  // namespace idn::cli
