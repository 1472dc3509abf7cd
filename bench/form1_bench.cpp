// Encode all, decode all, a load and a paste of a list in the real window, the pane update and
// the repaint included: what the user waits for after one click.
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstddef>
#include <fstream>
#include <map>
#include <string>

#include "app/form1.h"
#include "app/list_pane.h"
#include "bench/name_generator.h"
#include "tests/whole_list.h"

namespace {

// No dialog may stop a timed click; a failed command shows up as an error in the results.
class SilentDialogs : public idn::Dialogs {
 public:
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override {
    return openAnswer;
  }
  std::optional<idn::SaveTarget> saveFile(const QString&, const QString&) override { return {}; }
  void information(const QString&, const QString&) override {}
  bool continueAfterError(const QString& message) override {
    error = message;
    return true;
  }
  idn::AfterFailure lineFailed(const QString& message) override {
    error = message;
    return idn::AfterFailure::Continue;
  }
  idn::UnsavedChanges askToSave(const QString&) override { return idn::UnsavedChanges::Discard; }
  std::optional<idn::FindRequest> askFind(const idn::FindRequest&) override { return {}; }
  std::optional<qsizetype> askLine(qsizetype, qsizetype) override { return std::nullopt; }

  std::optional<QString> openAnswer;
  QString error;
};

struct Lists {
  QString unicode;
  QString ace;
};

QString toQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

const Lists& lists(std::size_t count) {
  static std::map<std::size_t, Lists> made;
  auto [at, isNew] = made.try_emplace(count);
  if (isNew) {
    at->second.unicode = QString::fromStdString(idn::JoinLines(idn::GenerateNames(count)));
    const QString& unicode = at->second.unicode;
    at->second.ace = toQString(idn::EncodeList({reinterpret_cast<const char16_t*>(unicode.utf16()),
                                                static_cast<std::size_t>(unicode.size())})
                                   .text);
  }
  return at->second;
}

// Runs `step` once per iteration in a shown window, then the event loop until it is idle.
template <typename Setup, typename Step>
void inWindow(benchmark::State& state, Setup setup, Step step) {
  SilentDialogs dialogs;
  idn::Form1 form(dialogs);
  form.show();
  setup(form, dialogs);
  QApplication::processEvents();
  for (auto _ : state) {
    step(form);
    QApplication::processEvents();
  }
  if (!dialogs.error.isEmpty()) state.SkipWithError(dialogs.error.toStdString().c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

idn::ListPane* pane(idn::Form1& form, const char* name) {
  return form.findChild<idn::ListPane*>(QString::fromLatin1(name));
}

void convertAll(benchmark::State& state, bool encode) {
  const Lists& list = lists(static_cast<std::size_t>(state.range(0)));
  inWindow(
      state,
      [&](idn::Form1& form, SilentDialogs&) {
        pane(form, encode ? "textBox1" : "textBox2")
            ->setPlainText(encode ? list.unicode : list.ace);
      },
      [&](idn::Form1& form) {
        form.findChild<QPushButton*>(QString::fromLatin1(encode ? "button1" : "button2"))->click();
      });
}

void BM_EncodeAll(benchmark::State& state) { convertAll(state, true); }
void BM_DecodeAll(benchmark::State& state) { convertAll(state, false); }

void BM_Load(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("names.txt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(lists(static_cast<std::size_t>(state.range(0))).unicode.toUtf8()) < 0) {
    state.SkipWithError("cannot write the list");
    return;
  }
  file.close();
  inWindow(
      state, [&](idn::Form1&, SilentDialogs& dialogs) { dialogs.openAnswer = path; },
      [](idn::Form1& form) {
        emit form.findChild<QLabel*>(QStringLiteral("linkLabel1"))->linkActivated({});
      });
}

void BM_Paste(benchmark::State& state) {
  QApplication::clipboard()->setText(lists(static_cast<std::size_t>(state.range(0))).unicode);
  inWindow(
      state, [](idn::Form1&, SilentDialogs&) {},
      [](idn::Form1& form) {
        idn::ListPane* left = pane(form, "textBox1");
        left->selectAll();
        left->paste();
      });
}

// The resident set in bytes, or 0 where the system does not say.
double residentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

// What the window holds after a load and after repeated Encode all, as multiples of the list's
// size: each command's lines once spread over the arenas of fresh threads and stayed there.
void BM_ResidentAfterEncodes(benchmark::State& state) {
  constexpr int ENCODES = 5;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("names.txt"));
  qint64 size = 0;
  {
    // Not kept, so that only the window holds the list.
    const std::string bytes = idn::JoinLines(idn::GenerateNames(state.range(0)));
    QFile file(path);
    size = file.open(QIODevice::WriteOnly) ? file.write(bytes.data(), bytes.size()) : -1;
  }
  if (size <= 0) {
    state.SkipWithError("cannot write the list");
    return;
  }
  double loaded = 0;
  double encoded = 0;
  inWindow(
      state, [&](idn::Form1&, SilentDialogs& dialogs) { dialogs.openAnswer = path; },
      [&](idn::Form1& form) {
        emit form.findChild<QLabel*>(QStringLiteral("linkLabel1"))->linkActivated({});
        QApplication::processEvents();
        loaded = residentBytes();
        for (int i = 0; i < ENCODES; ++i) {
          form.findChild<QPushButton*>(QStringLiteral("button1"))->click();
          QApplication::processEvents();
        }
        encoded = residentBytes();
      });
  if (loaded == 0) state.SkipWithError("no resident set size on this system");
  state.counters["loaded_x_list"] = loaded / static_cast<double>(size);
  state.counters["encoded_x_list"] = encoded / static_cast<double>(size);
  state.counters["list_bytes"] = static_cast<double>(size);
}
// First and once, before other benchmarks leave their memory behind.
BENCHMARK(BM_ResidentAfterEncodes)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A key typed at the end of one line without break points, and the repaint: once a minute for
// a megabyte, while the toolkit laid the whole line out word by word.
void BM_TypeIntoHugeLine(benchmark::State& state) {
  inWindow(
      state,
      [&](idn::Form1& form, SilentDialogs&) {
        idn::ListPane* left = pane(form, "textBox1");
        left->setPlainText(QString(state.range(0), u'a'));
        left->setCursorPosition({0, state.range(0)});
      },
      [](idn::Form1& form) {
        idn::ListPane* left = pane(form, "textBox1");
        left->insertText(QStringLiteral("b"));
        left->viewport()->repaint();
      });
  state.SetItemsProcessed(state.iterations());  // keys
}
BENCHMARK(BM_TypeIntoHugeLine)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key typed in the middle of a long list, and the repaint: the pane's work must not grow
// with the list.
void BM_TypeIntoLongList(benchmark::State& state) {
  const Lists& list = lists(static_cast<std::size_t>(state.range(0)));
  inWindow(
      state,
      [&](idn::Form1& form, SilentDialogs&) {
        idn::ListPane* left = pane(form, "textBox1");
        left->setPlainText(list.unicode);
        left->setCursorPosition({left->lineCount() / 2, 3});
      },
      [](idn::Form1& form) {
        idn::ListPane* left = pane(form, "textBox1");
        left->insertText(QStringLiteral("b"));
        left->viewport()->repaint();
      });
  state.SetItemsProcessed(state.iterations());  // keys
}
BENCHMARK(BM_TypeIntoLongList)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a screen reader asks of a long list on each caret move: how long the text is, and the
// text around the caret. Each question once copied the whole list.
void BM_AccessibleTextAtCaret(benchmark::State& state) {
  const Lists& list = lists(static_cast<std::size_t>(state.range(0)));
  QAccessibleTextInterface* text = nullptr;
  int caret = 0;
  inWindow(
      state,
      [&](idn::Form1& form, SilentDialogs&) {
        idn::ListPane* left = pane(form, "textBox1");
        left->setPlainText(list.unicode);
        text = QAccessible::queryAccessibleInterface(left)->textInterface();
        caret = static_cast<int>(left->offsetOf({left->lineCount() / 2, 0}));
      },
      [&](idn::Form1&) {
        benchmark::DoNotOptimize(text->characterCount());
        benchmark::DoNotOptimize(text->text(caret, caret + 40));
      });
  state.SetItemsProcessed(state.iterations());  // caret moves
}
BENCHMARK(BM_AccessibleTextAtCaret)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Find (what F3 runs) over a long list in the case-blind search the window starts with, for text
// that stands nowhere: every line is searched before the answer.
void BM_FindInLongList(benchmark::State& state) {
  idn::ListPane* left = nullptr;
  inWindow(
      state,
      [&](idn::Form1& form, SilentDialogs&) {
        left = pane(form, "textBox1");
        left->setPlainText(lists(static_cast<std::size_t>(state.range(0))).unicode);
      },
      [&](idn::Form1&) {
        left->setCursorPosition({0, 0});
        benchmark::DoNotOptimize(left->find(u"NOWHERE.EXAMPLE", Qt::CaseInsensitive, true));
      });
}
BENCHMARK(BM_FindInLongList)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// With "Names inside text" the status line counts the names each pane's text holds, not its
// lines: ticking the box recounts both panes.
void BM_CountNamesInText(benchmark::State& state) {
  QCheckBox* namesInText = nullptr;
  inWindow(
      state,
      [&](idn::Form1& form, SilentDialogs&) {
        pane(form, "textBox1")
            ->setPlainText(lists(static_cast<std::size_t>(state.range(0))).unicode);
        namesInText = form.findChild<QCheckBox*>(QStringLiteral("checkBox2"));
      },
      [&](idn::Form1&) { namesInText->toggle(); });
}
BENCHMARK(BM_CountNamesInText)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

#define WINDOW_BENCHMARK(name) \
  BENCHMARK(name)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()
WINDOW_BENCHMARK(BM_EncodeAll);
WINDOW_BENCHMARK(BM_DecodeAll);
WINDOW_BENCHMARK(BM_Load);
WINDOW_BENCHMARK(BM_Paste);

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
