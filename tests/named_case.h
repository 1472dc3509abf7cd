#pragma once
#include <ostream>

namespace idn::test {

// A case of a table is shown by its name, in failures and in CTest's list, not dumped as bytes.
// Test files bring it into their own namespace with a using-declaration, where GoogleTest's
// printer finds it.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace idn::test
