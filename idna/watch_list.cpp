#include "idna/watch_list.h"

#include "codec/punycode.h"
#include "idna/code_points.h"
#include "idna/lookalike_characters.h"

namespace idn {

namespace {

// The labels of a name, decoded, in small letters; a final dot's empty label left out.
std::vector<std::u16string> loweredLabels(std::u16string_view name) {
  std::vector<std::u16string> labels;
  for (std::size_t begin = 0; begin <= name.size();) {
    const std::u16string_view label = NextLabel(name, begin);
    if (HasAcePrefix(label)) {
      labels.push_back(AsciiLowered(Punycode::Decode(AsciiLowered(label.substr(4)))));
    } else {
      labels.push_back(AsciiLowered(label));
    }
  }
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  return labels;
}

std::u16string joined(const std::vector<std::u16string>& labels, std::size_t count) {
  std::u16string name;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) name.push_back(u'.');
    name += labels[i];
  }
  return name;
}

// The labels below the top-level one (a single label is its own), each by its skeleton.
std::u16string skeletonBelowTop(const std::vector<std::u16string>& labels) {
  const std::size_t below = labels.size() > 1 ? labels.size() - 1 : labels.size();
  std::u16string key;
  for (std::size_t i = 0; i < below; ++i) {
    if (i > 0) key.push_back(u'.');
    key += WatchSkeleton(labels[i]);
  }
  return key;
}

}  // namespace

void WatchList::add(std::u16string_view name) {
  const std::vector<std::u16string> labels = loweredLabels(name);
  watched.insert(joined(labels, labels.size()));
  const std::u16string key = skeletonBelowTop(labels);
  if (!key.empty()) bySkeleton.emplace(key, written.size());
  written.emplace_back(name);
}

const std::u16string* WatchList::imitated(std::u16string_view unicode) const {
  const std::vector<std::u16string> labels = loweredLabels(unicode);
  // The watched name itself, or a name below it (www.paypal.com under paypal.com).
  for (std::size_t from = 0; from < labels.size(); ++from) {
    std::u16string suffix;
    for (std::size_t i = from; i < labels.size(); ++i) {
      if (i > from) suffix.push_back(u'.');
      suffix += labels[i];
    }
    if (watched.contains(suffix)) return nullptr;
  }
  if (const auto whole = bySkeleton.find(skeletonBelowTop(labels)); whole != bySkeleton.end()) {
    return &written[whole->second];
  }
  const std::size_t below = labels.size() > 1 ? labels.size() - 1 : labels.size();
  for (std::size_t i = 0; i < below && below > 1; ++i) {
    if (const auto one = bySkeleton.find(WatchSkeleton(labels[i])); one != bySkeleton.end()) {
      return &written[one->second];
    }
  }
  return nullptr;
}

}  // namespace idn
