// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/calculator_commands.h"

#include "app/recording/recording_commands.h"
#include "app/results/result_commands.h"

namespace trivane::app {

CalculatorCommands installCalculatorCommands(TGUI_F& calculator) {
    // Edit and View go before Help, then File before them all.
    auto* const results = new ResultCommands(calculator);
    auto* const recordings = new RecordingCommands(calculator);
    return {*results, *recordings};
}

}  // namespace trivane::app
