// Encode all and decode all of 100,000 realistic names in the real window, the pane update and
// the repaint included: what the user waits for after one click.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstddef>

#include "app/form1.h"
#include "batch/list_conversion.h"
#include "bench/name_generator.h"

namespace {

constexpr std::size_t NAME_COUNT = 100'000;

// No dialog may stop a timed click; a failed command shows up as an error in the results.
class SilentDialogs : public idn::Dialogs {
 public:
  std::optional<QString> openFile(const QString&, const QString&) override { return {}; }
  std::optional<QString> saveFile(const QString&) override { return {}; }
  void information(const QString&, const QString&) override {}
  bool continueAfterError(const QString& message) override {
    error = message;
    return true;
  }

  QString error;
};

struct Lists {
  QString unicode;
  QString ace;
};

const Lists& lists() {
  static const Lists made = [] {
    Lists l;
    l.unicode = QString::fromStdString(idn::JoinLines(idn::GenerateNames(NAME_COUNT)));
    const std::u16string ace =
        idn::EncodeList({reinterpret_cast<const char16_t*>(l.unicode.utf16()),
                         static_cast<std::size_t>(l.unicode.size())})
            .text;
    l.ace = QString::fromUtf16(ace.data(), static_cast<qsizetype>(ace.size()));
    return l;
  }();
  return made;
}

void convertAll(benchmark::State& state, const char* source, const QString& text,
                const char* button) {
  SilentDialogs dialogs;
  idn::Form1 form(dialogs);
  form.show();
  form.findChild<QPlainTextEdit*>(QString::fromLatin1(source))->setPlainText(text);
  QPushButton* command = form.findChild<QPushButton*>(QString::fromLatin1(button));
  QApplication::processEvents();

  for (auto _ : state) {
    command->click();
    QApplication::processEvents();
  }
  if (!dialogs.error.isEmpty()) state.SkipWithError(dialogs.error.toStdString().c_str());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * NAME_COUNT));
  state.SetLabel("100,000 names");
}

void BM_EncodeAll(benchmark::State& state) {
  convertAll(state, "textBox1", lists().unicode, "button1");
}
void BM_DecodeAll(benchmark::State& state) {
  convertAll(state, "textBox2", lists().ace, "button2");
}
BENCHMARK(BM_EncodeAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
