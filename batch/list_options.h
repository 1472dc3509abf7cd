#pragma once

namespace idn {

enum class Direction { Encode, Decode };

// What a failing line does to the rest of the list.
enum class OnError { Stop, KeepGoing };

// How a list is converted. The choice of name converter and of how names are found in a line
// belong here too, so every front end hands the list core one value.
struct ListOptions {
  Direction direction = Direction::Encode;
  OnError onError = OnError::Stop;
};

}  // namespace idn
