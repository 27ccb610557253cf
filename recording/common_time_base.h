// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <vector>

#include "comtrade/held_samples.h"

// A record's samples at another record's instants, so that two records of
// one event, made by two recorders at their own rates and moments, can be
// laid over each other and worked on sample by sample.

namespace trivane::recording {

/// The waveform sampled at `seconds` (ascending) with `values`, at the
/// instants `at`: cubic (four-node) Lagrange interpolation on the samples
/// around each instant, as the estimator interpolates, exact where an instant
/// is a sample's. NaN where an instant lies outside the samples, or where a
/// node it needs is missing.
std::vector<double> valuesAt(std::span<const double> seconds, std::span<const double> values,
                             std::span<const double> at);

/// The other record's analog channels at `localSeconds`, the instants of a
/// record whose time is the other's plus `offsetSeconds`; the times held are
/// `localSeconds`.
comtrade::HeldSamples onLocalTimeBase(const comtrade::HeldSamples& other,
                                      const std::vector<double>& localSeconds,
                                      double offsetSeconds);

}  // namespace trivane::recording
