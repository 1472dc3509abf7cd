#include "platform/windows.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "platform/input_file.h"
#include "platform/os.h"
#include "platform/output.h"
#include "platform/process.h"
#include "platform/replace_file.h"
#include "platform/threads.h"
#include "text/utf8.h"

namespace idn {

namespace {

using windows::CALL_LIMIT;
using windows::Fail;

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string utf8(std::wstring_view text) {
  std::string bytes;
  AppendUtf8FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), bytes);
  return bytes;
}

// The system's own words for an error, in the user's language.
std::string reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text ? text : L"", text ? size : 0);
  LocalFree(text);
  // A message ends in a full stop and a line break; ours go on after it.
  while (!words.empty() && std::wstring_view(L"\r\n. ").find(words.back()) != std::wstring::npos) {
    words.pop_back();
  }
  return words.empty() ? "error " + std::to_string(error) : utf8(words);
}

// A folder where a file should be: Windows says only "Access is denied".
[[noreturn]] void failFolder(const std::string& name) {
  throw ListFileError(name + ": Is a directory");
}

std::wstring wide(const std::string& name) {
  std::u16string text;
  if (AppendUtf16FromUtf8(name, text, Utf8Input::Whole).invalid) {
    throw ListFileError(name + ": the name is not UTF-8");
  }
  return std::wstring(text.begin(), text.end());
}

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Which file on a disk `handle` reads or writes; nothing for a pipe, console or device.
std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information)) {
    return {};
  }
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

bool isConsole(HANDLE handle) {
  DWORD mode;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// Whether two standard handles go to different places. A process has one console; two files on
// disk are told apart by volume and index. Two pipes or devices tell nothing of which they are,
// and are taken for one.
bool apart(HANDLE one, HANDLE other) {
  if (one == other) return false;
  if (isConsole(one) != isConsole(other)) return true;
  if (isConsole(one)) return false;
  const std::optional<FileIdentity> oneFile = identityOf(one), otherFile = identityOf(other);
  if (oneFile && otherFile) return *oneFile != *otherFile;
  const DWORD oneType = GetFileType(one), otherType = GetFileType(other);
  return oneType != otherType && oneType != FILE_TYPE_UNKNOWN && otherType != FILE_TYPE_UNKNOWN;
}

// Writes all of `bytes`; returns 0, or the error of the write that failed.
DWORD writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), CALL_LIMIT));
    if (!WriteFile(handle, bytes.data(), size, &written, nullptr)) return GetLastError();
    bytes.remove_prefix(written);
  }
  return 0;
}

// A console shows UTF-16 whatever its code page. Bytes that are not UTF-8 show as U+FFFD.
DWORD writeConsole(HANDLE handle, std::string_view bytes) {
  std::u16string text;
  while (!bytes.empty()) {
    const DecodedBytes decoded = AppendUtf16FromUtf8(bytes, text, Utf8Input::Whole);
    bytes.remove_prefix(decoded.consumed);
    if (decoded.invalid) {
      text += u'\uFFFD';
      bytes.remove_prefix(1);
    }
  }
  // Older consoles refuse a long write whole.
  for (std::size_t at = 0; at < text.size();) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 8192));
    if (!WriteConsoleW(handle, text.data() + at, size, &written, nullptr)) return GetLastError();
    at += written;
  }
  return 0;
}

DWORD writeStandard(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  return isConsole(handle) ? writeConsole(handle, bytes) : writeAll(handle, bytes);
}

// What is typed at a console, as UTF-8: ReadFile would give it in the console's OEM code page,
// which is not even the ANSI one. A line that opens with Ctrl+Z ends the input, as for every
// console program.
std::size_t readConsole(HANDLE console, const std::string& name, char* buffer, std::size_t size) {
  // A unit takes at most 3 bytes in UTF-8, and a pair 4.
  std::u16string units(std::max<std::size_t>(std::min(size, CALL_LIMIT) / 3, 1), u'\0');
  DWORD got = 0;
  if (!ReadConsoleW(console, units.data(), static_cast<DWORD>(units.size()), &got, nullptr)) {
    Fail(name, GetLastError());
  }
  units.resize(got);
  if (!units.empty() && units[0] == u'\x1A') return 0;
  std::string bytes;
  AppendUtf8FromUtf16(units, bytes);
  std::copy(bytes.begin(), bytes.end(), buffer);
  return bytes.size();
}

// Where a symbolic link points; the path itself for anything else.
std::wstring linkTarget(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return path;
  }
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring target(MAX_PATH, L'\0');
  DWORD size = GetFinalPathNameByHandleW(handle, target.data(), MAX_PATH, FILE_NAME_NORMALIZED);
  if (size >= MAX_PATH) {
    target.resize(size);
    size = GetFinalPathNameByHandleW(handle, target.data(), size, FILE_NAME_NORMALIZED);
  }
  CloseHandle(handle);
  if (size == 0 || size >= target.size()) return path;
  target.resize(size);
  return target;
}

// A new file beside `target` that nobody else has opened.
HANDLE createTemporary(const std::wstring& target, std::wstring& name) {
  static unsigned counter = 0;
  for (int attempt = 0;; ++attempt) {
    const unsigned long long tag = GetTickCount64() ^
                                   (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                                   (++counter * 0x9E3779B97F4A7C15ull);
    name = target + L"." + std::to_wstring(tag % 1000000007ull) + L".tmp";
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS || attempt == 99) {
      return handle;
    }
  }
}

// Puts the written temporary file in the target's place. ReplaceFileW keeps the old file's
// attributes and permissions; its backup is what keeps the old file should the last step fail.
DWORD moveIntoPlace(const std::wstring& temporary, const std::wstring& target) {
  if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : GetLastError();
  }
  const std::wstring backup = temporary + L".old";
  if (ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    DeleteFileW(backup.c_str());
    return 0;
  }
  const DWORD error = GetLastError();
  // The old file was moved to the backup, and the new one could not take its place.
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(backup.c_str(), target.c_str(), 0);
  return error;
}

}  // namespace

void windows::Fail(const std::string& name, unsigned long error) {
  throw ListFileError(name + ": " + reason(error));
}

InputFile::InputFile(std::intptr_t handle, std::string name, bool owned)
    : handle(handle), shownName(std::move(name)), owned(owned) {}

InputFile::InputFile(const std::string& path, std::string name)
    : InputFile(-1, std::move(name), true) {
  const std::wstring widePath = wide(path);
  const HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (isFolder(widePath)) failFolder(shownName);
    Fail(shownName, error);
  }
  handle = reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile() {
  if (owned && handle != -1) CloseHandle(native(handle));
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle(other.handle), shownName(std::move(other.shownName)), owned(other.owned) {
  other.owned = false;
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  if (givesUtf8()) return readConsole(native(handle), shownName, buffer, size);
  DWORD got = 0;
  if (ReadFile(native(handle), buffer, static_cast<DWORD>(std::min(size, CALL_LIMIT)), &got,
               nullptr)) {
    return got;
  }
  const DWORD error = GetLastError();
  // A pipe whose writer has closed it has ended.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  Fail(shownName, error);
}

std::optional<std::uint64_t> InputFile::regularFileSize() const {
  LARGE_INTEGER size;
  if (GetFileType(native(handle)) != FILE_TYPE_DISK || !GetFileSizeEx(native(handle), &size)) {
    return {};
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool InputFile::givesUtf8() const { return isConsole(native(handle)); }

bool InputFile::inputWaiting(int milliseconds) const {
  const HANDLE input = native(handle);
  switch (GetFileType(input)) {
    case FILE_TYPE_PIPE: {
      // A pipe cannot be waited on with a time limit; it is looked at every millisecond.
      const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
      for (;;) {
        DWORD available = 0;
        // A pipe whose writer has gone has its end waiting.
        if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
          return true;
        }
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
      }
    }
    case FILE_TYPE_CHAR:
      return !isConsole(input);  // at a console, someone is typing
    default:
      return true;
  }
}

std::optional<FileIdentity> InputFile::identity() const { return identityOf(native(handle)); }

// A process started without a standard stream has no handle for it, and no file opened later
// can take its place: nothing needs a stand-in.
StandardStreams::StandardStreams() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  inputClosed = input == nullptr || input == INVALID_HANDLE_VALUE;
  outputFile = identityOf(GetStdHandle(STD_OUTPUT_HANDLE));
  errorApartFromOutput = apart(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
}

InputFile StandardStreams::input(std::string name) const {
  if (inputClosed) Fail(name, ERROR_INVALID_HANDLE);
  return InputFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), std::move(name),
                   false);
}

std::optional<std::string> os::WriteAll(os::StandardStream stream, std::string_view bytes) {
  const DWORD which = stream == os::StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  if (const DWORD error = writeStandard(which, bytes)) return reason(error);
  return std::nullopt;
}

void ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::wstring target = linkTarget(wide(path));
  if (isFolder(target)) failFolder(path);
  std::wstring temporary;
  const HANDLE file = createTemporary(target, temporary);
  if (file == INVALID_HANDLE_VALUE) Fail(path, GetLastError());
  DWORD error = writeAll(file, bytes);
  // Move into place only once the whole list is on disk: a crash or full disk must not leave the
  // user with half a file.
  if (!error && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && !error) error = GetLastError();
  if (!error) error = moveIntoPlace(temporary, target);
  if (error) {
    DeleteFileW(temporary.c_str());
    Fail(path, error);
  }
}

std::vector<std::string> CommandLineArguments(int, char**) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int j = 1; j < count; ++j) result.push_back(utf8(arguments[j]));
  LocalFree(arguments);
  return result;
}

std::string LocaleEncoding() {
  const UINT codePage = GetACP();
  return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
}

bool NamesAreUtf8() { return true; }

// FormatMessage speaks the user's language already, and the C library's locale serves nothing.
void UseTheEnvironmentsLocale() {}

unsigned ProcessorCount() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(process));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

struct SystemThread::Native {
  os::ThreadStart start;
  HANDLE thread = nullptr;
};

SystemThread::SystemThread(void (*work)(void*), void* context, std::size_t stackBytes)
    : native(std::make_unique<Native>()) {
  native->start = {work, context};
  const auto run = [](void* self) -> DWORD {
    static_cast<const Native*>(self)->start.run();
    return 0;
  };
  native->thread = CreateThread(nullptr, stackBytes, run, native.get(),
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!native->thread) native.reset();
}

SystemThread::~SystemThread() {
  if (!native) return;
  WaitForSingleObject(native->thread, INFINITE);
  CloseHandle(native->thread);
}

SystemThread::SystemThread(SystemThread&&) noexcept = default;

// Windows' heap serves every thread from one heap already.
bool MemoryAvailable(std::size_t bytes) {
  // Committed, never touched: a job's limit counts commitment.
  void* probe = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!probe) return false;
  VirtualFree(probe, 0, MEM_RELEASE);
  return true;
}

void ShareOneAllocatorArena(ArenaSharing) {}

void MapLargeBlocksApart() {}

void ReturnFreeMemory() {}

}  // namespace idn
