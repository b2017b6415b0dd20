// The PLL calculators: M and R dividers, the loop filter design and its output scaling, and the achieved
// loop checked against a plain evaluation of the same circuit written here.
#include "devices/pll_calculators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace ts8840::devices {
namespace {

// ---- Dividers ----

struct DividerCase {
    const char* name;
    DividerInput input;
    DividerStatus status;
    std::int32_t m;
    std::int32_t r;
};

class DividerTest : public ::testing::TestWithParam<DividerCase> {};

TEST_P(DividerTest, GivesMAndR) {
    const DividerCase& c = GetParam();
    const DividerResult result = CalculateDividers(c.input);
    EXPECT_EQ(result.status, c.status);
    // Only the kOk and kOutOfRange cases compare m and r; for the other statuses the zeros in the
    // case are never checked.
    if (c.status == DividerStatus::kOk || c.status == DividerStatus::kOutOfRange) {
        EXPECT_EQ(result.m, c.m);
        EXPECT_EQ(result.r, c.r);
    }
}

// Each quotient is the frequency over the comparison frequency, with the unsuffixed fifth field
// read as MHz. For example, 890 MHz / 12.5 KHz gives 71200 and 19.2 MHz / 12.5 KHz gives 1536. The
// Pll2 case gives 180 MHz / 100 KHz = 1800, and the control case gives 120 MHz / 20 KHz = 6000
// with 10 MHz giving 500. The out-of-range cases still expect the computed value, for example 5
// MHz / 12.5 KHz = 400, and R = 1. The huge case overflows M, which stops at 2147483647, while R
// is 19.2 MHz / 1 Hz = 19200000.
INSTANTIATE_TEST_SUITE_P(
    Cases, DividerTest,
    ::testing::Values(
        DividerCase{"Pll1Defaults", {"890", "MHz", "12.5", "KHz", "19.2"}, DividerStatus::kOk, 71200, 1536},
        DividerCase{"Pll2Defaults", {"180", "MHz", "100", "KHz", "19.2"}, DividerStatus::kOk, 1800, 192},
        DividerCase{"ControlPageDefaults", {"120", "MHz", "20", "KHz", "10"}, DividerStatus::kOk, 6000, 500},
        DividerCase{"CommaAsDecimalSeparator",
                    {"890", "MHz", "12,5", "KHz", "19,2"},
                    DividerStatus::kOk,
                    71200,
                    1536},
        DividerCase{"KilohertzAndHertzUnits",
                    {"890000", "KHz", "12500", "Hz", "19.2"},
                    DividerStatus::kOk,
                    71200,
                    1536},
        DividerCase{
            "ExponentIsNoRealNumber", {"890", "MHz", "1e3", "KHz", "19.2"}, DividerStatus::kNotANumber, 0, 0},
        DividerCase{
            "SignIsNoRealNumber", {"-890", "MHz", "12.5", "KHz", "19.2"}, DividerStatus::kNotANumber, 0, 0},
        DividerCase{
            "ZeroComparison", {"890", "MHz", "0", "KHz", "19.2"}, DividerStatus::kDivisionByZero, 0, 0},
        DividerCase{
            "EmptyComparison", {"890", "MHz", "", "KHz", "19.2"}, DividerStatus::kDivisionByZero, 0, 0},
        DividerCase{"MBelowRangeStillTaken",
                    {"5", "MHz", "12.5", "KHz", "19.2"},
                    DividerStatus::kOutOfRange,
                    400,
                    1536},
        DividerCase{"RBelowRangeStillTaken",
                    {"890", "MHz", "12.5", "KHz", "0.0125"},
                    DividerStatus::kOutOfRange,
                    71200,
                    1},
        DividerCase{"HugeQuotientStopsAtInt32",
                    {"99999999999", "MHz", "1", "Hz", "19.2"},
                    DividerStatus::kOutOfRange,
                    2147483647,
                    19200000}),
    [](const ::testing::TestParamInfo<DividerCase>& info) { return std::string(info.param.name); });

// ---- Loop filter ----

LoopFilterInput Defaults() {
    // The first six strings are the desired frequency of 100 MHz, a 40 KHz comparison frequency
    // and a 100 KHz loop bandwidth. The cases below change fields by name, so they do not depend
    // on where the remaining four strings sit.
    return {"100", "MHz", "40", "KHz", "100", "KHz", "10", "2000", "40", "30"};
}

// The expected strings carry six decimals and a chosen unit, so any change in the design formulas
// or in the scaling thresholds shows up here.
TEST(LoopFilterTest, DefaultsGiveThePublishedOutputs) {
    const LoopFilterDesign design = DesignLoopFilter(Defaults());
    ASSERT_EQ(design.status, LoopFilterStatus::kOk);
    EXPECT_FALSE(design.phaseWarning);
    const std::vector<std::pair<ScaledValue, ScaledValue>> shown = {
        {ScaleCapacitor(design.c1), {"0.293055", "nF"}},  {ScaleCapacitor(design.c2), {"41.504151", "nF"}},
        {ScaleCapacitor(design.c3), {"2.877805", "nF"}},  {ScaleResistor(design.r1), {"7.651057", "Kohm"}},
        {ScaleResistor(design.r2), {"2.550352", "Kohm"}}, {ScaleTime(design.t1), {"742.152886", "ns"}},
        {ScaleTime(design.t2), {"105.850208", "us"}},     {ScaleTime(design.t3), {"22.018250", "us"}}};
    // Text and unit are compared separately so a failure tells which of the two drifted.
    for (const auto& [actual, expected] : shown) {
        EXPECT_EQ(actual.text, expected.text);
        EXPECT_EQ(actual.unit, expected.unit);
    }
}

struct FilterCheckCase {
    const char* name;
    // A plain function pointer lets each case edit the defaults with a captureless lambda.
    void (*change)(LoopFilterInput&);
    LoopFilterStatus status;
    bool warning;
};

class LoopFilterCheckTest : public ::testing::TestWithParam<FilterCheckCase> {};

TEST_P(LoopFilterCheckTest, StopsOrWarns) {
    LoopFilterInput input = Defaults();
    // The edit is applied to a fresh copy of the defaults, so every case differs from the defaults
    // only in what its lambda sets.
    GetParam().change(input);
    const LoopFilterDesign design = DesignLoopFilter(input);
    EXPECT_EQ(design.status, GetParam().status);
    EXPECT_EQ(design.phaseWarning, GetParam().warning);
}

// The cases fix the order of the checks. Fd is tested before Fn, and text that is no number
// ("abc") counts as zero. The phase warning is raised before the gain checks, so it stays true
// even when kKoZero stops the design. Phase margins of 0, 90 and -10 warn but still end in kOk,
// while 89.9 passes without a warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopFilterCheckTest,
    ::testing::Values(FilterCheckCase{"FdZero", [](LoopFilterInput& i) { i.desiredFrequency = "0"; },
                                      LoopFilterStatus::kFdZero, false},
                      FilterCheckCase{"FdTextIsZero", [](LoopFilterInput& i) { i.desiredFrequency = "abc"; },
                                      LoopFilterStatus::kFdZero, false},
                      FilterCheckCase{"FnZero", [](LoopFilterInput& i) { i.loopBandwidth = "0"; },
                                      LoopFilterStatus::kFnZero, false},
                      FilterCheckCase{"FcZero", [](LoopFilterInput& i) { i.comparisonFrequency = "0"; },
                                      LoopFilterStatus::kFcompZero, false},
                      FilterCheckCase{"KoZero", [](LoopFilterInput& i) { i.vcoGain = "0"; },
                                      LoopFilterStatus::kKoZero, false},
                      FilterCheckCase{"KdZero", [](LoopFilterInput& i) { i.comparatorGain = "0"; },
                                      LoopFilterStatus::kKdZero, false},
                      FilterCheckCase{"FdBeforeFn",
                                      [](LoopFilterInput& i) {
                                          // Both fields are zero, and the expected status names
                                          // Fd, which shows the order of the checks.
                                          i.desiredFrequency = "0";
                                          i.loopBandwidth = "0";
                                      },
                                      LoopFilterStatus::kFdZero, false},
                      FilterCheckCase{"PhaseWarningBeforeGainChecks",
                                      [](LoopFilterInput& i) {
                                          // A zero phase and a zero Ko together show that the
                                          // warning is set before the Ko check stops the design.
                                          i.phaseMargin = "0";
                                          i.vcoGain = "0";
                                      },
                                      LoopFilterStatus::kKoZero, true},
                      FilterCheckCase{"PhaseZeroWarnsAndGoesOn",
                                      [](LoopFilterInput& i) { i.phaseMargin = "0"; }, LoopFilterStatus::kOk,
                                      true},
                      FilterCheckCase{"PhaseNinetyWarns", [](LoopFilterInput& i) { i.phaseMargin = "90"; },
                                      LoopFilterStatus::kOk, true},
                      FilterCheckCase{"PhaseNegativeWarns", [](LoopFilterInput& i) { i.phaseMargin = "-10"; },
                                      LoopFilterStatus::kOk, true},
                      FilterCheckCase{"PhaseJustBelowNinetyIsFine",
                                      [](LoopFilterInput& i) { i.phaseMargin = "89.9"; },
                                      LoopFilterStatus::kOk, false}),
    [](const ::testing::TestParamInfo<FilterCheckCase>& info) { return std::string(info.param.name); });

TEST(LoopFilterTest, NoAttenuationGivesNoT3AndNoC3) {
    LoopFilterInput input = Defaults();
    // With zero attenuation the third time constant and its capacitor must come out as exact
    // zeros, not small residues.
    input.attenuation = "0";
    const LoopFilterDesign design = DesignLoopFilter(input);
    EXPECT_EQ(design.t3, 0.0);
    EXPECT_EQ(design.c3, 0.0);
    // Zero is below every prefix threshold, so it falls back to uF, as in
    // TooSmallStaysInMicrofarads.
    EXPECT_EQ(ScaleCapacitor(design.c3).text, "0.000000");
    EXPECT_EQ(ScaleCapacitor(design.c3).unit, "uF");
}

TEST(LoopFilterTest, KilohertzDesiredFrequencyScalesComponentsByAThousand) {
    LoopFilterInput input = Defaults();
    const LoopFilterDesign mhz = DesignLoopFilter(input);
    // Only the unit changes, so the desired frequency becomes a thousand times smaller and n drops
    // by the same factor. The capacitors grow by a thousand and the resistors shrink by a
    // thousand.
    input.desiredUnit = "KHz";
    const LoopFilterDesign khz = DesignLoopFilter(input);
    EXPECT_DOUBLE_EQ(khz.n, mhz.n / 1000.0);
    EXPECT_NEAR(khz.c1 / mhz.c1, 1000.0, 1e-9);
    EXPECT_NEAR(khz.c2 / mhz.c2, 1000.0, 1e-9);
    EXPECT_NEAR(khz.c3 / mhz.c3, 1000.0, 1e-9);
    EXPECT_NEAR(mhz.r1 / khz.r1, 1000.0, 1e-9);
    EXPECT_NEAR(mhz.r2 / khz.r2, 1000.0, 1e-9);
}

struct ScaleCase {
    const char* name;
    // The pointer selects one of the three scalers, so a single table covers capacitors, resistors
    // and times.
    ScaledValue (*scale)(double);
    double value;
    const char* text;
    const char* unit;
};

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTest, PicksTheUnit) {
    const ScaledValue shown = GetParam().scale(GetParam().value);
    EXPECT_EQ(shown.text, GetParam().text);
    EXPECT_EQ(shown.unit, GetParam().unit);
}

// The unit boundaries are exclusive. Exactly 1e-6 F stays in nF as 1000.000000, and exactly 1000
// ohm stays in ohm. Values too small for the smallest prefix fall back to the micro unit, where
// six decimals turn 1e-13 F into 0.000000 and 1e-12 s into 0.000001.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleTest,
    ::testing::Values(ScaleCase{"Millifarads", &ScaleCapacitor, 2e-3, "2.000000", "mF"},
                      ScaleCase{"Microfarads", &ScaleCapacitor, 5e-6, "5.000000", "uF"},
                      ScaleCase{"OneMicrofaradIsNanofarads", &ScaleCapacitor, 1e-6, "1000.000000", "nF"},
                      ScaleCase{"Picofarads", &ScaleCapacitor, 4.7e-11, "47.000000", "pF"},
                      ScaleCase{"TooSmallStaysInMicrofarads", &ScaleCapacitor, 1e-13, "0.000000", "uF"},
                      ScaleCase{"Kiloohms", &ScaleResistor, 1500.0, "1.500000", "Kohm"},
                      ScaleCase{"ThousandOhmsStayOhms", &ScaleResistor, 1000.0, "1000.000000", "ohm"},
                      ScaleCase{"Milliseconds", &ScaleTime, 2e-3, "2.000000", "ms"},
                      ScaleCase{"Nanoseconds", &ScaleTime, 1e-8, "10.000000", "ns"},
                      ScaleCase{"TooShortStaysInMicroseconds", &ScaleTime, 1e-12, "0.000001", "us"}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// ---- The achieved loop ----

// The circuit evaluated the plain way: impedances of each part, the shunt of the three branches at the
// charge-pump node, and the divider R1–C3 to the output.
std::complex<double> PlainOpenLoop(const LoopFilterDesign& d, double hz) {
    const double pi = 3.14159265358979323846;
    // jw is the Laplace variable on the imaginary axis, j·2πf in rad/s.
    const std::complex<double> jw(0.0, 2.0 * pi * hz);
    const std::complex<double> zc1 = 1.0 / (jw * d.c1);
    const std::complex<double> zc3 = 1.0 / (jw * d.c3);
    const std::complex<double> series2 = d.r2 + 1.0 / (jw * d.c2);
    const std::complex<double> series1 = d.r1 + zc3;
    // The charge-pump node sees C1, the R2–C2 branch and the R1–C3 branch in parallel, so their
    // admittances are added and inverted.
    const std::complex<double> node = 1.0 / (1.0 / zc1 + 1.0 / series2 + 1.0 / series1);
    // The output is the node voltage divided between R1 and C3, taken across C3.
    const std::complex<double> out = node * zc3 / series1;
    // Kphi times Kvco times the filter's transfer impedance is divided by jω·N, because the VCO
    // adds an integrator and the feedback divider scales by 1/N.
    return d.kphi * d.kvco * out / (jw * d.n);
}

struct PlainLoop {
    double bandwidthHz;
    double marginDeg;
};

// A fine sweep from 1 Hz to 1 GHz, the crossing interpolated in log frequency.
PlainLoop PlainCrossover(const LoopFilterDesign& d) {
    // 200000 steps over the nine decades from 1 Hz to 1 GHz make each step a factor of
    // 10^(9/200000), about 1.0001.
    const int steps = 200000;
    double previousHz = 1.0;
    double previous = std::abs(PlainOpenLoop(d, previousHz));
    for (int i = 1; i <= steps; ++i) {
        // With i equal to steps the exponent reaches 9, so the last point is exactly 1 GHz.
        const double hz = std::pow(10.0, 9.0 * i / steps);
        const double magnitude = std::abs(PlainOpenLoop(d, hz));
        // Only the first fall from above unity to at or below it counts. If the gain is already
        // below 1 at 1 Hz, or never falls below 1 by 1 GHz, the sweep ends with {0, 0}.
        if (previous > 1.0 && magnitude <= 1.0) {
            // t is the fraction of the step at which log|G| reaches zero, assuming log magnitude
            // is linear in log frequency. For example, magnitudes 1.2 and 0.9 give logs 0.182 and
            // −0.105, so t ≈ 0.182 / 0.287 ≈ 0.63.
            const double t = std::log(previous) / (std::log(previous) - std::log(magnitude));
            // The same fraction is applied to the log frequencies, so the crossing is the
            // geometric interpolation between the two sweep points.
            const double crossing =
                std::exp(std::log(previousHz) + t * (std::log(hz) - std::log(previousHz)));
            // std::arg returns a value in (−π, π], so the phase in degrees lies in (−180, 180].
            double phase = std::arg(PlainOpenLoop(d, crossing)) * 180.0 / 3.14159265358979323846;
            // A positive angle is taken as having wrapped past −180, so 360 is subtracted. For
            // example, +170° becomes −190° and the margin becomes −10° instead of 350°.
            if (phase > 0.0) {
                phase -= 360.0;
            }
            // The phase margin is the distance of the crossing phase above −180°.
            return {crossing, 180.0 + phase};
        }
        previousHz = hz;
        previous = magnitude;
    }
    return {0.0, 0.0};
}

struct AchievedCase {
    const char* name;
    LoopFilterInput input;
    const char* text;
};

class AchievedTest : public ::testing::TestWithParam<AchievedCase> {};

TEST_P(AchievedTest, AgreesWithAPlainEvaluation) {
    const LoopFilterDesign design = DesignLoopFilter(GetParam().input);
    ASSERT_EQ(design.status, LoopFilterStatus::kOk);
    for (const double hz : {10.0, 1000.0, 25000.0, 1.0e6}) {
        const std::complex<double> plain = PlainOpenLoop(design, hz);
        // OpenLoopGain takes angular frequency, here hz times 6.28318. The relative tolerance of
        // 1e-5 absorbs the small difference between that constant and 2π.
        const std::complex<double> ours = OpenLoopGain(design, 6.28318 * hz);
        // Streaming hz names the frequency at which the two evaluations part.
        EXPECT_NEAR(std::abs(ours - plain) / std::abs(plain), 0.0, 1e-5) << hz;
    }
    const auto achieved = AchievedLoopOf(design);
    // A design with kOk status and positive components is expected to yield an achieved loop.
    ASSERT_TRUE(achieved.has_value());
    const PlainLoop plain = PlainCrossover(design);
    // The bandwidth is compared as a ratio, within 1e-4, so the check holds at any scale.
    EXPECT_NEAR(achieved->bandwidthHz / plain.bandwidthHz, 1.0, 1e-4);
    EXPECT_NEAR(achieved->phaseMarginDeg, plain.marginDeg, 0.01);
    EXPECT_EQ(AchievedText(*achieved), GetParam().text);
}

// AchievedText prints the bandwidth with three decimals in a scaled unit and the margin with one
// decimal and a degree sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, AchievedTest,
    ::testing::Values(
        // The defaults ask for 100 KHz above a 40 KHz comparison frequency; the loop lands far below.
        AchievedCase{"Defaults", Defaults(), "Achieved: loop bandwidth 2.996 KHz, phase margin 35.3\u00B0"},
        // 900 MHz from 200 KHz with a 10 KHz loop: close to what was asked.
        AchievedCase{"RealisticDesign",
                     {"900", "MHz", "200", "KHz", "10", "KHz", "20", "5000", "45", "20"},
                     "Achieved: loop bandwidth 7.014 KHz, phase margin 44.2\u00B0"}),
    [](const ::testing::TestParamInfo<AchievedCase>& info) { return std::string(info.param.name); });

TEST(AchievedTest, NothingWithoutAUsableDesign) {
    LoopFilterInput input = Defaults();
    input.comparatorGain = "0";
    // A design stopped by a zero Kd gives no achieved loop.
    EXPECT_FALSE(AchievedLoopOf(DesignLoopFilter(input)).has_value());
    input = Defaults();
    input.phaseMargin = "120";  // components come out negative
    EXPECT_FALSE(AchievedLoopOf(DesignLoopFilter(input)).has_value());
}

// The bandwidth unit follows the value: 512.25 stays in Hz and 1.5e6 becomes MHz. The margin is
// rounded to one decimal, so 42.04 shows as 42.0.
TEST(AchievedTest, BandwidthScalesLikeTheInputs) {
    EXPECT_EQ(AchievedText({512.25, 50.0}), "Achieved: loop bandwidth 512.250 Hz, phase margin 50.0\u00B0");
    EXPECT_EQ(AchievedText({1.5e6, 42.04}), "Achieved: loop bandwidth 1.500 MHz, phase margin 42.0\u00B0");
}

}  // namespace
}  // namespace ts8840::devices
