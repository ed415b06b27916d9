#pragma once

#include <stdexcept>
#include <string>

namespace tessaroll {

// A picture or sound that is not compiled into the program. what() is the text the window shows,
// e.g. "Resource STEIN12 not found".
class ResourceNotFound : public std::runtime_error {
  public:
    explicit ResourceNotFound(const std::string& name)
        : std::runtime_error("Resource " + name + " not found") {}
};

}  // namespace tessaroll
