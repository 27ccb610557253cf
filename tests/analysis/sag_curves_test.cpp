// SPDX-License-Identifier: GPL-3.0-or-later
// Sags and swells against the ride-through curves: the severity on either
// side of each curve and where a curve says nothing.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/sag_curves.h"

namespace trivane::analysis {
namespace {

struct CurveCase {
    const char* name;
    SagCurve curve;
    VoltageEvent::Kind kind;
    double voltage;  ///< per unit
    double seconds;
    std::optional<double> limit;
    std::optional<double> severity;
    std::optional<bool> ridesThrough;
};

class OnTheCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(OnTheCurve, GivesTheSeverity) {
    const CurveCase& c = GetParam();
    const CurvePosition at = curvePosition(c.curve, c.kind, c.voltage, c.seconds);
    ASSERT_EQ(at.limit.has_value(), c.limit.has_value());
    if (c.limit) {
        EXPECT_DOUBLE_EQ(*at.limit, *c.limit);
        ASSERT_TRUE(at.severity);
        EXPECT_NEAR(*at.severity, *c.severity, 5e-3);
    } else {
        EXPECT_FALSE(at.severity);
    }
    EXPECT_EQ(at.ridesThrough, c.ridesThrough);
}

constexpr auto kSag = VoltageEvent::Kind::Sag;
constexpr auto kSwell = VoltageEvent::Kind::Swell;

INSTANTIATE_TEST_SUITE_P(
    Events, OnTheCurve,
    ::testing::Values(CurveCase{"itic_60_percent_150_ms_below", SagCurve::Itic, kSag, 0.60, 0.150,
                                0.70, 1.33, false},
                      CurveCase{"itic_75_percent_100_ms_rides_through", SagCurve::Itic, kSag, 0.75,
                                0.100, 0.70, 0.83, true},
                      CurveCase{"semi_f47_55_percent_150_ms_rides_through", SagCurve::SemiF47, kSag,
                                0.55, 0.150, 0.50, 0.90, true},
                      CurveCase{"itic_interruption_under_20_ms_on_the_curve", SagCurve::Itic, kSag,
                                0.0, 0.020, 0.0, 1.0, true},
                      CurveCase{"itic_half_second_is_the_70_percent_step", SagCurve::Itic, kSag,
                                0.75, 0.5, 0.70, 0.83, true},
                      CurveCase{"itic_just_past_half_a_second_is_the_80_percent_step",
                                SagCurve::Itic, kSag, 0.75, 0.52, 0.80, 1.25, false},
                      CurveCase{"ieee_1668_reaches_ten_seconds", SagCurve::Ieee1668, kSag, 0.85,
                                5.0, 0.80, 0.75, true},
                      CurveCase{"semi_f47_ends_at_one_second", SagCurve::SemiF47, kSag, 0.85, 5.0,
                                std::nullopt, std::nullopt, std::nullopt},
                      CurveCase{"itic_swell_115_percent_for_a_second", SagCurve::Itic, kSwell, 1.15,
                                1.0, 1.10, 1.5, false},
                      CurveCase{"itic_swell_115_percent_for_100_ms", SagCurve::Itic, kSwell, 1.15,
                                0.1, 1.20, 0.75, true},
                      CurveCase{"semi_f47_has_no_swells", SagCurve::SemiF47, kSwell, 1.15, 0.1,
                                std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(EventOnCurves, AnEventStillOnAtTheRecordsEndIsALowerBound) {
    VoltageEvent event;
    event.kind = kSag;
    event.startSeconds = 0.1;
    event.lastSeconds = 0.25;
    event.extreme = 36.0;
    event.reference = 60.0;
    const EventOnCurves on = eventOnCurves(event);
    EXPECT_TRUE(on.lowerBound);
    EXPECT_NEAR(on.durationSeconds, 0.15, 1e-12);
    EXPECT_NEAR(on.voltage, 0.6, 1e-12);
    ASSERT_EQ(on.positions[0].curve, SagCurve::Itic);
    EXPECT_NEAR(*on.positions[0].severity, 0.4 / 0.3, 1e-9);
    event.endSeconds = 0.25;
    EXPECT_FALSE(eventOnCurves(event).lowerBound);
}

}  // namespace
}  // namespace trivane::analysis
