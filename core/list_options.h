#pragma once

#include "idna/name_rules.h"

namespace idn {

enum class Direction { Encode, Decode };

// What a failing line does to the rest of the list.
enum class OnError { Stop, KeepGoing };

// What a line holds: one name, or text with names inside it, which are converted in place.
enum class LineHolds { OneName, Text };

// How a list is converted. The choice of name converter and of how names are found in a line
// belong here too, so every front end hands the list core one value.
struct ListOptions {
  Direction direction = Direction::Encode;
  OnError onError = OnError::Stop;
  LineHolds lines = LineHolds::OneName;
  NameRules rules = NameRules::Plain;
};

}  // namespace idn
