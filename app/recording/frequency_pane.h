// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/recording/estimate_pane.h"

namespace trivane::app {

class RecordView;

/// The frequency measured in each window over the record and the one each
/// window is estimated at; a pane only where phasors are estimated.
class FrequencyPane : public EstimatePane {
    Q_OBJECT
public:
    FrequencyPane(RecordView& record, QObject* parent);

private:
    void draw();
};

}  // namespace trivane::app
