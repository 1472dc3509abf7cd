// idnlist._idnlist, the native half of import idnlist: encode, decode and check over lists of
// names and pandas Series, on the core's worker pool with the interpreter's lock released.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "python/name_batch.h"
#include "text/byte_scan.h"

namespace py = pybind11;

namespace idn::python {

namespace {

// Never deleted: at exit its threads may still wait for work, and after a fork the child has
// the pool's memory but none of its threads, so it gets a pool of its own.
WorkerPool* sharedPool = nullptr;
// idnlist.Error, held for the life of the process like the module itself.
PyObject* errorType = nullptr;

WorkerPool& pool() {
  if (!sharedPool) sharedPool = new WorkerPool(ProcessorCount() - 1);
  return *sharedPool;
}

// Appends str `text` to `out` in UTF-8, straight from the string's own storage. Returns the
// first lone surrogate, which UTF-8 cannot carry, or 0 if there is none.
Py_UCS4 appendUtf8(PyObject* text, std::string& out) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  if (PyUnicode_IS_ASCII(text)) {
    out.append(static_cast<const char*>(PyUnicode_DATA(text)), static_cast<std::size_t>(length));
    return 0;
  }
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  for (Py_ssize_t j = 0; j < length; ++j) {
    const Py_UCS4 c = PyUnicode_READ(kind, data, j);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      if (c >= 0xD800 && c <= 0xDFFF) return c;
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return 0;
}

py::str strFromUtf8(std::string_view bytes) {
  if (FindNonAscii(bytes.data(), bytes.size()) == bytes.size()) {
    PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(bytes.size()), 127);
    if (!text) throw py::error_already_set();
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(PyUnicode_DATA(text)));
    return py::reinterpret_steal<py::str>(text);
  }
  PyObject* text =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), nullptr);
  if (!text) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// None, the NaN pandas holds for a missing value in a column of objects, and pandas.NA, which
// it holds in a column of its "string" type (`na`, or None when pandas is not loaded).
bool isMissing(PyObject* item, PyObject* na) {
  return item == Py_None || item == na ||
         (PyFloat_Check(item) && std::isnan(PyFloat_AS_DOUBLE(item)));
}

struct Failure {
  std::size_t index;
  std::string reason;
};

enum class Answer { Names, Findings };

// The names given, as a sequence of items, and how each is named in errors: by its position,
// or by its label in a Series.
struct Given {
  py::object items;   // a list or tuple
  py::object series;  // the Series, or None
  py::object na;      // pandas.NA, or None
  py::object label(std::size_t i) const {
    if (series.is_none()) return py::int_(i);
    return series.attr("index")[py::int_(i)];
  }
};

Given given(py::handle names) {
  Given result{py::none(), py::none(), py::none()};
  // A str is iterable too, but its characters are no list of names.
  if (PyUnicode_Check(names.ptr())) throw py::type_error("names must be a list of str, not a str");
  const py::dict modules = py::module_::import("sys").attr("modules");
  if (modules.contains("pandas")) result.na = modules["pandas"].attr("NA");
  if (modules.contains("pandas") && py::isinstance(names, modules["pandas"].attr("Series"))) {
    result.series = py::reinterpret_borrow<py::object>(names);
    result.items = names.attr("tolist")();
  } else if (PyTuple_Check(names.ptr())) {
    result.items = py::reinterpret_borrow<py::object>(names);
  } else {
    // A list of our own, even for a list: another thread may change the caller's while the lock
    // is released, and the names must still be there to be named in errors.
    PyObject* list = PySequence_List(names.ptr());
    if (!list) throw py::error_already_set();
    result.items = py::reinterpret_steal<py::object>(list);
  }
  return result;
}

py::object run(py::handle names, ListOptions options, bool keepGoing, Answer answer) {
  const Given input = given(names);
  PyObject* const sequence = input.items.ptr();
  const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence));
  PyObject** const items = PySequence_Fast_ITEMS(sequence);

  NameBatch batch;
  batch.ends.reserve(count);
  std::vector<bool> missing(count);
  std::vector<Failure> failures;
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* const item = items[i];
    if (PyUnicode_Check(item)) {
      const std::size_t before = batch.bytes.size();
      if (const Py_UCS4 surrogate = appendUtf8(item, batch.bytes)) {
        batch.bytes.resize(before);
        char code[8];
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(surrogate));
        failures.push_back(
            {i, std::string("holds the lone surrogate U+") + code + ", which no domain name can"});
      }
    } else if (isMissing(item, input.na.ptr())) {
      missing[i] = true;
    } else {
      throw py::type_error("element " + py::repr(input.label(i)).cast<std::string>() + " is " +
                           Py_TYPE(item)->tp_name + ", not str");
    }
    batch.ends.push_back(batch.bytes.size());
  }

  ConvertedBatch converted;
  {
    py::gil_scoped_release unlocked;
    converted = ConvertBatch(batch, options, pool());
  }

  py::list results(count);
  std::vector<bool> failed(count);
  for (const Failure& failure : failures) failed[failure.index] = true;
  std::vector<const NameOutcome*> flagged(answer == Answer::Findings ? count : 0);
  for (const auto& [index, outcome] : converted.others()) {
    if (outcome.status == NameOutcome::Status::Failed) {
      failures.push_back({index, outcome.reason});
      failed[index] = true;
    } else if (answer == Answer::Findings) {
      flagged[index] = &outcome;
    }
  }
  std::sort(failures.begin(), failures.end(),
            [](const Failure& a, const Failure& b) { return a.index < b.index; });
  if (!failures.empty() && !keepGoing) {
    const Failure& first = failures.front();
    const py::object label = input.label(first.index);
    const py::object name = py::reinterpret_borrow<py::object>(items[first.index]);
    py::object error = py::reinterpret_borrow<py::object>(errorType)(
        "element " + py::repr(label).cast<std::string>() + " (" +
        py::repr(name).cast<std::string>() + "): " + first.reason);
    error.attr("index") = label;
    error.attr("name") = name;
    error.attr("reason") = first.reason;
    PyErr_SetObject(errorType, error.ptr());
    throw py::error_already_set();
  }

  for (std::size_t i = 0; i < count; ++i) {
    if (missing[i] || failed[i]) {
      results[i] = py::none();
    } else if (answer == Answer::Findings) {
      py::list findings;
      if (flagged[i]) {
        for (const std::string& finding : flagged[i]->findings)
          findings.append(strFromUtf8(finding));
      }
      results[i] = findings;
    } else {
      results[i] = strFromUtf8(converted.text(i));
    }
  }
  py::object answered = results;
  if (!input.series.is_none()) {
    answered = py::module_::import("pandas").attr("Series")(
        results, py::arg("index") = input.series.attr("index"),
        py::arg("name") = input.series.attr("name"), py::arg("dtype") = "object");
  }
  if (!keepGoing) return answered;
  py::list failureList;
  for (const Failure& failure : failures) {
    failureList.append(py::make_tuple(input.label(failure.index),
                                      py::reinterpret_borrow<py::object>(items[failure.index]),
                                      failure.reason));
  }
  return py::make_tuple(answered, failureList);
}

ListOptions optionsFor(Direction direction, Work work, bool uts46) {
  ListOptions options;
  options.direction = direction;
  options.work = work;
  options.rules = uts46 ? NameRules::Uts46 : NameRules::Plain;
  options.onError = OnError::KeepGoing;
  return options;
}

}  // namespace

}  // namespace idn::python

PYBIND11_MODULE(_idnlist, module) {
  using namespace idn;
  using idn::python::Answer;
  using idn::python::optionsFor;
  using idn::python::run;
  module.doc() = "The native half of idnlist; its functions are idnlist's, documented there.";
  idn::python::errorType = PyErr_NewExceptionWithDoc(
      "idnlist.Error",
      "A name could not be converted: index (its position, or its label in a Series), name and "
      "reason say which and why.",
      PyExc_ValueError, nullptr);
  if (!idn::python::errorType) throw py::error_already_set();
  module.attr("Error") = py::reinterpret_borrow<py::object>(idn::python::errorType);
  const auto define = [&module](const char* name, Direction direction, Work work, Answer answer) {
    module.def(
        name,
        [=](py::handle names, bool uts46, bool keepGoing) {
          return run(names, optionsFor(direction, work, uts46), keepGoing, answer);
        },
        py::arg("names"), py::kw_only(), py::arg("uts46") = false, py::arg("keep_going") = false);
  };
  define("encode", Direction::Encode, Work::Convert, Answer::Names);
  define("decode", Direction::Decode, Work::Convert, Answer::Names);
  define("check", Direction::Encode, Work::CheckLookalikes, Answer::Findings);
  // The child of a fork has the pool's memory but none of its threads.
  py::module_::import("os").attr("register_at_fork")(
      py::arg("after_in_child") = py::cpp_function([] { idn::python::sharedPool = nullptr; }));
}
