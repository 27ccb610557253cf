// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/event_notes.h"

#include "formats/result_fields.h"
#include "formats/window_table.h"

namespace trivane::recording {
namespace {

std::string number(long double value, int decimals) {
    std::string text;
    appendResultNumber(text, value, decimals);
    return text;
}

std::string seconds(const std::optional<double>& value) {
    return value ? number(*value, kTimeDecimals) + " s" : std::string("an unknown time");
}

std::string percentOf(const std::optional<double>& share, int decimals) {
    return share ? number(toPercent(*share), decimals) + " %" : std::string("an unknown share");
}

std::string_view rotationText(PhaseRotation rotation) {
    return rotation == PhaseRotation::ACB ? "A-C-B" : "A-B-C";
}

}  // namespace

std::string faultWarningText(const analysis::FaultWarning& w, int decimals) {
    using Kind = analysis::FaultWarningKind;
    switch (w.kind) {
        case Kind::BeyondFarEnd:
            return "the location is beyond the line's far end, at " + percentOf(w.value, decimals) +
                   " of its length";
        case Kind::BehindRelay:
            return "the location is behind the recording end, at " + percentOf(w.value, decimals) +
                   " of the line's length";
        case Kind::ShorterThanWindow:
            return "the fault is shorter than a window: its figures also hold pre-fault samples, "
                   "and it is not located";
        case Kind::FirstCycleFigures:
            return "the fault lasts under two cycles: its figures come from its first cycle";
        case Kind::PoleOpened:
            return "a pole opened (" + w.subject + ") at " + seconds(w.seconds) +
                   ", before the fault's end: its figures come from the window before it";
        case Kind::NoWindowBeforeOpening:
            return "a pole opened (" + w.subject + ") at " + seconds(w.seconds) +
                   " before a whole window lay within the fault: it is not located";
        case Kind::CtSaturation:
            return "the CT of " + w.subject + " saturates from " + seconds(w.seconds) +
                   ": the figures come from the window before it";
        case Kind::NoWindowBeforeSaturation:
            return "the CT of " + w.subject + " saturates from " + seconds(w.seconds) +
                   ", before a whole window lay within the fault: it is not located";
        case Kind::LoadChangeBefore:
            return "a load change at " + seconds(w.seconds) +
                   " came before the fault: its pre-fault window is the cycle between them";
        case Kind::LoadChangeNoCleanCycle:
            return "a load change at " + seconds(w.seconds) +
                   " leaves no clean cycle before the fault: the location methods that need the "
                   "pre-fault load are left out";
        case Kind::StartsInFirstCycle:
            return "the fault starts within the record's first cycle: with no whole pre-fault "
                   "window, the location methods that need the pre-fault load are left out";
        case Kind::PresentAtStart:
            return "the fault is present at the first sample: its inception is not in the record, "
                   "and the location methods that need the pre-fault load are left out";
        case Kind::EnergisedIntoFault:
            return "the line carried no current before: it was energised into the fault";
        case Kind::PhaseFromVoltages:
            return "the superimposed currents are mostly zero-sequence (a grounded source behind "
                   "the recording end feeds the fault): the faulted phase is taken from the "
                   "voltages, of which only " +
                   w.subject + " collapsed";
        case Kind::OutsideObject:
            return "the phase currents rise equally and in phase (zero-sequence only): a grounded "
                   "winding feeding a ground fault outside the object; it is not located";
        case Kind::CurrentsOnly:
            return "no voltages are measured with these currents: the fault is told from the "
                   "currents alone";
        case Kind::BalancedWithoutVoltages:
            return "a balanced rise with no voltages to tell: taken for a fault, though a motor "
                   "start would read the same";
        case Kind::SeenInOtherGroups:
            return "also seen in " + w.subject;
        case Kind::OtherGroupsNotLocated:
            return "not located from " + w.subject +
                   ": no voltage group is measured with its currents";
        case Kind::EarthCarriesLittle:
            return std::string("the earth carries almost no current (") +
                   (w.value ? "3I0 " + number(*w.value, decimals)
                            : std::string("no currents recorded")) +
                   "): an isolated or resonant-grounded system, the faulted phase told from the "
                   "voltages; it is not located";
    }
    return {};
}

std::string disturbanceText(const analysis::DisturbanceFinding& d, int decimals) {
    using Kind = analysis::DisturbanceKind;
    const std::string rise = number(d.currentRise, decimals) + " times";
    switch (d.kind) {
        case Kind::LoadChange:
            return "the currents went to " + rise +
                   " their level with no fault's signature (no residual current" +
                   (d.voltageRatio
                        ? ", the voltages at " + percentOf(d.voltageRatio, decimals) + " of theirs"
                        : std::string()) +
                   "): a change of load";
        case Kind::Inrush:
            return "second harmonic at " + percentOf(d.secondHarmonic, decimals) +
                   " of the fundamental with no collapse of voltage: a transformer's inrush";
        case Kind::MotorStart:
            return "a balanced rise to " + rise + " the load at a power factor of " +
                   (d.powerFactor ? number(*d.powerFactor, decimals) : std::string("-")) +
                   ", the voltages at " + percentOf(d.voltageRatio, decimals) +
                   ": a motor starting";
        case Kind::Switching:
            return d.endSeconds ? "a brief transient, the currents back where they were within "
                                  "three cycles: switching"
                                : "the currents stopped: a breaker opened on load";
        case Kind::Energisation:
            return "the currents rose from nothing with no fault's signature: the line or its "
                   "load energised";
    }
    return {};
}

std::string_view referenceSourceName(analysis::ReferenceSource source) {
    switch (source) {
        case analysis::ReferenceSource::PreEvent:
            return "pre-event";
        case analysis::ReferenceSource::Given:
            return "given";
        case analysis::ReferenceSource::Nominal:
            return "nominal";
        case analysis::ReferenceSource::None:
            break;
    }
    return "none";
}

std::string referenceText(const analysis::VoltageReference& r, int decimals) {
    using Problem = analysis::PreEventProblem;
    std::string why;
    switch (r.problem) {
        case Problem::None:
            break;
        case Problem::NoSignal:
            why = "the voltages carry no signal";
            break;
        case Problem::DeadBefore:
            why = "the voltages are dead before the event";
            break;
        case Problem::StartsInFault:
            why = "the record starts in a fault";
            break;
        case Problem::NoValues:
            why = "the record holds no quiet cycle before the first event";
            break;
    }
    switch (r.source) {
        case analysis::ReferenceSource::PreEvent:
            return number(r.value.value_or(0.0), decimals) + ", the voltage before the first event";
        case analysis::ReferenceSource::Given:
            return number(r.value.value_or(0.0), decimals) + ", as given";
        case analysis::ReferenceSource::Nominal:
            return number(r.value.value_or(0.0), decimals) + ", the channels' rating (" + why + ")";
        case analysis::ReferenceSource::None:
            break;
    }
    return "none, so no sag or swell is measured: " + why +
           (r.problem == Problem::NoSignal
                ? std::string()
                : std::string(", and no rating is known (give --reference-voltage)"));
}

std::string noLocationText(analysis::NoLocation reason) {
    using Why = analysis::NoLocation;
    switch (reason) {
        case Why::NoLine:
            return "no line given";
        case Why::NoVoltages:
            return "the record has no voltages to go with";
        case Why::NoVoltageGroup:
            return "no voltage group is measured with these currents";
        case Why::VoltagesDead:
            return "the voltages measured with these currents carry no signal";
        case Why::UnknownLoop:
            return "the fault's loop is not known";
        case Why::NoWindow:
            return "no whole window lies within the fault";
        case Why::OutsideObject:
            return "the fault is outside the object";
        case Why::FromVoltages:
            return "a ground fault told from the voltages is not located";
        case Why::ZeroLoop:
            return "the loop's current or the line's reactance is 0";
    }
    return {};
}

std::optional<std::string> rotationWarning(const analysis::RotationFinding& r) {
    if (!r.found) {
        return std::nullopt;
    }
    if (r.given && *r.found != r.used) {
        return std::string("the data before any event run ") + std::string(rotationText(*r.found)) +
               ", not the " + std::string(rotationText(r.used)) + " asked for; kept as asked";
    }
    if (!r.given && r.used != PhaseRotation::ABC) {
        return std::string("the data before any event run ") + std::string(rotationText(r.used)) +
               " (their negative sequence under A-B-C is nearly all of them): the summary takes "
               "that rotation; --rotation decides otherwise";
    }
    return std::nullopt;
}

}  // namespace trivane::recording
