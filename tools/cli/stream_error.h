#pragma once

#include <stdexcept>

namespace trivane::cli {

/// Reading or writing a stream or file failed; the message says which and why.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace trivane::cli
