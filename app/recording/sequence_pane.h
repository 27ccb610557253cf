// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/recording/estimate_pane.h"

namespace trivane::app {

class RecordView;

/// |I0|, |I1|, |I2| and the unbalance of the chosen group over the record,
/// the unbalance against an axis of its own; a pane only where phasors are
/// estimated.
class SequencePane : public EstimatePane {
    Q_OBJECT
public:
    SequencePane(RecordView& record, QObject* parent);

private:
    void draw();
};

}  // namespace trivane::app
