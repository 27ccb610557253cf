#pragma once

#include <string>

namespace trivane::cli {

/// Appends exactly the text trivane::formatDecimal(value, decimals) gives, with
/// "." as the point, without the allocations of the general routine for the
/// values that results usually hold.
void appendDecimal(std::string& out, long double value, int decimals);

}  // namespace trivane::cli
