// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "comtrade/companion_texts.h"

class QTabWidget;

namespace trivane::app {

/// A tab for each of the record's texts for people, each read-only plain
/// text in a fixed font (recorders align their tables with spaces), named
/// "companion" followed by its kind.
void addCompanionTabs(QTabWidget& tabs, const std::vector<comtrade::CompanionText>& texts);

}  // namespace trivane::app
