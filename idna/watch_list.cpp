#include "idna/watch_list.h"

#include "codec/punycode.h"
#include "idna/code_points.h"
#include "idna/lookalike_characters.h"

namespace idn {

namespace {

// The name decoded, in small letters, its labels joined by '.', a final dot left out; and where
// each label starts in it.
void lowered(std::u16string_view name, std::u16string& text, std::vector<std::size_t>& starts) {
  text.clear();
  starts.clear();
  for (std::size_t begin = 0; begin <= name.size();) {
    const std::u16string_view label = NextLabel(name, begin);
    if (!starts.empty()) text.push_back(u'.');
    starts.push_back(text.size());
    const std::size_t at = text.size();
    if (HasAcePrefix(label)) {
      text += Punycode::Decode(AsciiLowered(label.substr(4)));
    } else {
      text += label;
    }
    for (std::size_t i = at; i < text.size(); ++i) {
      if (text[i] >= u'A' && text[i] <= u'Z') text[i] += u'a' - u'A';
    }
  }
  if (starts.size() > 1 && starts.back() == text.size()) {
    starts.pop_back();
    text.pop_back();
  }
}

std::u16string_view labelAt(const std::u16string& text, const std::vector<std::size_t>& starts,
                            std::size_t i) {
  const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : text.size();
  return std::u16string_view(text).substr(starts[i], end - starts[i]);
}

// The labels below the top-level one (a single label is its own).
std::size_t labelsBelowTop(const std::vector<std::size_t>& starts) {
  return starts.size() > 1 ? starts.size() - 1 : starts.size();
}

}  // namespace

bool WatchList::mayHold(std::u16string_view key) const {
  if (filter.empty()) return false;  // nothing added
  const std::size_t bit = Hash{}(key) & (filter.size() * 64 - 1);
  return filter[bit / 64] >> (bit % 64) & 1;
}

void WatchList::mark(std::u16string_view key) {
  const std::size_t bit = Hash{}(key) & (filter.size() * 64 - 1);
  filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// Sixteen bits a key keep the filter's false hits rare; it doubles, so building it stays linear.
void WatchList::growFilter(std::size_t keys) {
  std::size_t words = filter.empty() ? 64 : filter.size();
  while (words * 64 < keys * 16) words *= 2;
  if (words == filter.size()) return;
  filter.assign(words, 0);
  for (const std::u16string& key : watched) mark(key);
  for (const auto& [key, at] : bySkeleton) mark(key);
}

void WatchList::reserve(std::size_t count) {
  written.reserve(count);
  watched.reserve(count);
  bySkeleton.reserve(count);
  growFilter(2 * count);
}

void WatchList::add(std::u16string_view name) {
  std::u16string text;
  std::vector<std::size_t> starts;
  lowered(name, text, starts);
  growFilter(watched.size() + bySkeleton.size() + 2);
  mark(text);
  watched.insert(text);
  std::u16string key;
  for (std::size_t i = 0; i < labelsBelowTop(starts); ++i) {
    if (i > 0) key.push_back(u'.');
    AppendWatchSkeleton(labelAt(text, starts, i), key);
  }
  if (!key.empty()) {
    mark(key);
    bySkeleton.emplace(key, written.size());
  }
  written.emplace_back(name);
}

const std::u16string* WatchList::imitated(std::u16string_view unicode) const {
  // Each thread looks up its own names: the buffers are kept, and most names need no more.
  thread_local std::u16string text, key;
  thread_local std::vector<std::size_t> starts, keyStarts;
  lowered(unicode, text, starts);
  // The watched name itself, or a name below it (www.paypal.com under paypal.com).
  for (const std::size_t start : starts) {
    const std::u16string_view suffix = std::u16string_view(text).substr(start);
    if (mayHold(suffix) && watched.contains(suffix)) return nullptr;
  }
  const std::size_t below = labelsBelowTop(starts);
  key.clear();
  keyStarts.clear();
  for (std::size_t i = 0; i < below; ++i) {
    if (i > 0) key.push_back(u'.');
    keyStarts.push_back(key.size());
    AppendWatchSkeleton(labelAt(text, starts, i), key);
  }
  if (mayHold(key)) {
    if (const auto whole = bySkeleton.find(std::u16string_view(key)); whole != bySkeleton.end()) {
      return &written[whole->second];
    }
  }
  for (std::size_t i = 0; below > 1 && i < below; ++i) {
    const std::size_t end = i + 1 < below ? keyStarts[i + 1] - 1 : key.size();
    const std::u16string_view one = std::u16string_view(key).substr(keyStarts[i], end - keyStarts[i]);
    if (!mayHold(one)) continue;
    if (const auto found = bySkeleton.find(one); found != bySkeleton.end()) {
      return &written[found->second];
    }
  }
  return nullptr;
}

}  // namespace idn
