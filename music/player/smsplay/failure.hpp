// A run that cannot go on: the message (one line, naming the file) is
// printed as "smsplay: MESSAGE" and the exit status is 1.
#pragma once

#include <stdexcept>
#include <string>

struct Failure : std::runtime_error {
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};
