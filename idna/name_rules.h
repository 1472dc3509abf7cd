#pragma once

namespace idn {

// The rules a name is converted by: the codec's plain per-label Punycode, which takes any name
// as it is written, or the standard processing browsers and registries apply (Uts46).
enum class NameRules { Plain, Uts46 };

}  // namespace idn
