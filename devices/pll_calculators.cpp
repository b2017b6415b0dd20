// M and R dividers, the loop filter design with its output scaling, and the achieved loop of a design.
#include "devices/pll_calculators.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "devices/page_description.h"

namespace ts8840::devices {

namespace {

// Texts the pages show.
constexpr const char* kAchievedFormat = "Achieved: loop bandwidth %s, phase margin %.1f\u00B0";
// Capacitor unit texts, returned by ScaleCapacitor with its fixed-point number.
constexpr const char* kMilliFarad = "mF";
constexpr const char* kMicroFarad = "uF";
constexpr const char* kNanoFarad = "nF";
constexpr const char* kPicoFarad = "pF";
constexpr const char* kKiloOhm = "Kohm";
constexpr const char* kOhm = "ohm";
constexpr const char* kMilliSecond = "ms";
constexpr const char* kMicroSecond = "us";
constexpr const char* kNanoSecond = "ns";
// These three also choose how input frequencies are scaled: a unit text matching none of the tests
// leaves the number as typed.
constexpr const char* kMHz = "MHz";
constexpr const char* kKHz = "KHz";
constexpr const char* kHz = "Hz";

// 2π as the calculators have always taken it.
constexpr double kTwoPi = 6.28318;
// Multiply or divide to move between units: kHz to Hz, MHz to kHz, or µ to the base unit.
constexpr double kMega = 1000000.0;
constexpr double kKilo = 1000.0;

// Inclusive bounds for the computed dividers; 0xFFFFF is 1048575, so M may take 1024 to 1048575
// and R 2 to 65535.
constexpr std::int32_t kMinM = 1024;
constexpr std::int32_t kMaxM = 0xFFFFF;
constexpr std::int32_t kMinR = 2;
constexpr std::int32_t kMaxR = 65535;

// The crossover search range in hertz, and the bisection steps over it (in log frequency).
constexpr double kLowestHz = 1.0e-3;
constexpr double kHighestHz = 1.0e12;
// Each step halves the range of log frequency, which starts at ln(1e15), about 34.5; after 200
// halvings the bracket is far narrower than a double can resolve.
constexpr int kBisectionSteps = 200;

// Used only to turn the loop's phase angle into degrees; frequency-to-radian conversions use
// kTwoPi.
constexpr double kPi = 3.14159265358979323846;

// Truncation toward zero into a signed 32-bit integer; values beyond it stay at its ends.
std::int32_t Truncate32(double value) {
    // NaN and values past either end are handled before the cast, because converting such a double
    // to int32 is undefined behaviour; 3e9, for example, becomes INT32_MAX.
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(truncated);
}

// Takes the comma as a decimal separator ("12,5" becomes "12.5") before DecimalValue parses the
// text.
double CommaNumber(std::string text) {
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    return DecimalValue(text);
}

// "%lf" prints six decimals, so 4.7 becomes "4.700000"; snprintf cuts a longer result to fit the
// 64-byte buffer.
std::string Fixed(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    return buffer;
}

}  // namespace

// Allows only digits, '.' and ','; a sign or exponent fails, while empty text passes.
bool IsRealNumberText(const std::string& text) {
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '.' && c != ',') {
            return false;
        }
    }
    return true;
}

// Comparison frequency ends in Hz, VCO frequency in kHz (unless MHz), reference in MHz. Example:
// 25 KHz, 100 MHz, 10 gives fcomp 25000, fv 100000, M = 1e8/25000 = 4000, R = 1e7/25000 = 400,
// both within range.
DividerResult CalculateDividers(const DividerInput& input) {
    DividerResult result;
    if (!IsRealNumberText(input.comparison) || !IsRealNumberText(input.vco) ||
        !IsRealNumberText(input.reference)) {
        result.status = DividerStatus::kNotANumber;
        return result;
    }
    double fcomp = CommaNumber(input.comparison);
    if (input.comparisonUnit == kKHz) {
        fcomp *= kKilo;
    }
    double fv = CommaNumber(input.vco);
    if (input.vcoUnit == kMHz) {
        fv *= kKilo;
    }
    const double fref = CommaNumber(input.reference);
    if (fcomp == 0.0) {
        result.status = DividerStatus::kDivisionByZero;
        return result;
    }
    result.m = Truncate32(fv * kKilo / fcomp);
    result.r = Truncate32(fref * kMega / fcomp);
    // An out-of-range result still carries the truncated M and R, so the caller can show them next
    // to the status.
    if (result.m < kMinM || result.m > kMaxM || result.r < kMinR || result.r > kMaxR) {
        result.status = DividerStatus::kOutOfRange;
    }
    return result;
}

// Desired frequency is scaled to Hz from MHz or KHz; comparison frequency and bandwidth are scaled
// from KHz. N is computed before the zero checks, so a zero fcomp leaves N infinite but still
// returns kFcompZero.
LoopFilterDesign DesignLoopFilter(const LoopFilterInput& input) {
    LoopFilterDesign design;
    double fd = DecimalValue(input.desiredFrequency);
    double fcomp = DecimalValue(input.comparisonFrequency);
    double fn = DecimalValue(input.loopBandwidth);
    const double ko = DecimalValue(input.vcoGain);
    const double kd = DecimalValue(input.comparatorGain);
    const double phi = DecimalValue(input.phaseMargin);
    const double attenuation = DecimalValue(input.attenuation);

    if (input.desiredUnit == kMHz) {
        fd *= kMega;
    } else if (input.desiredUnit == kKHz) {
        fd *= kKilo;
    }
    if (input.comparisonUnit == kKHz) {
        fcomp *= kKilo;
    }
    if (input.bandwidthUnit == kKHz) {
        fn *= kKilo;
    }
    // Crossover angular frequency in rad/s, with phase turned from degrees to radians two lines
    // below.
    const double omegaC = fn * kTwoPi;
    design.n = fd / fcomp;
    const double phase = phi * kTwoPi / 360.0;

    if (fd == 0.0) {
        design.status = LoopFilterStatus::kFdZero;
        return design;
    }
    if (fn == 0.0) {
        design.status = LoopFilterStatus::kFnZero;
        return design;
    }
    if (fcomp == 0.0) {
        design.status = LoopFilterStatus::kFcompZero;
        return design;
    }
    // The formulas need 0 < φ < 90°: cos φ and tan φ must not vanish, and a margin outside that range makes
    // no loop. The page warns and goes on.
    design.phaseWarning = !(phi > 0.0 && phi < 90.0);
    // The zero checks run on the scaled gains that are stored, so a gain too small to survive the
    // scaling also counts as zero.
    if (ko * kMega == 0.0) {
        design.status = LoopFilterStatus::kKoZero;
        return design;
    }
    if (kd / kMega == 0.0) {
        design.status = LoopFilterStatus::kKdZero;
        return design;
    }
    design.kvco = ko * kMega;
    design.kphi = kd / kMega;

    const double tanPhi = std::tan(phase);
    // T3 puts the requested attenuation in dB at the comparison frequency. Example: 20 dB and
    // fcomp 25000 Hz gives sqrt(9)/157079.5, about 1.91e-5 s.
    const double t1 = (1.0 / std::cos(phase) - tanPhi) / omegaC;
    const double t3 = std::sqrt((std::pow(10.0, attenuation / 20.0) - 1.0) / std::pow(fcomp * kTwoPi, 2.0));
    const double s = (t1 + t3) * (t1 + t3);
    // The crossover is recomputed from T1 and T3 to keep the requested phase margin; T2 and C1 are
    // derived from it.
    const double omegaP = tanPhi * (t1 + t3) / (t1 * t3 + s) *
                          (std::sqrt((t1 * t3 + s) / std::pow((t1 + t3) * tanPhi, 2.0) + 1.0) - 1.0);
    const double t2 = 1.0 / ((t1 + t3) * omegaP * omegaP);
    const double c1 = (t1 / t2) * (design.kphi * design.kvco / (omegaP * omegaP * design.n)) *
                      std::sqrt((1.0 + std::pow(omegaP * t2, 2.0)) /
                                ((1.0 + std::pow(omegaP * t1, 2.0)) * (1.0 + std::pow(omegaP * t3, 2.0))));
    const double c2 = (t2 / t1 - 1.0) * c1;
    const double r2 = t2 / c2;
    // R1 is fixed at three times R2; C3 then takes the T3 time constant with R1.
    const double r1 = 3.0 * r2;
    const double c3 = t3 / r1;

    design.t1 = t1;
    design.t2 = t2;
    design.t3 = t3;
    design.c1 = c1;
    design.c2 = c2;
    design.c3 = c3;
    design.r1 = r1;
    design.r2 = r2;
    return design;
}

// Thresholds are strict: 1e-6 F gives v = 1 µF, which is not above 1, so the result is
// "1000.000000" nF. 4.7e-9 F gives "4.700000" nF.
ScaledValue ScaleCapacitor(double farads) {
    const double v = farads * kMega;  // microfarads
    if (v > 1000.0) {
        return {Fixed(v / 1000.0), kMilliFarad};
    }
    if (v > 1.0) {
        return {Fixed(v), kMicroFarad};
    }
    if (v > 0.0001) {
        return {Fixed(v * 1000.0), kNanoFarad};
    }
    if (v > 0.000001) {
        return {Fixed(v * kMega), kPicoFarad};
    }
    // Too small to scale (or not a number): shown as it is, in microfarads.
    return {Fixed(v), kMicroFarad};
}

// Exactly 1000 ohms stays in ohms.
ScaledValue ScaleResistor(double ohms) {
    if (ohms > 1000.0) {
        return {Fixed(ohms / 1000.0), kKiloOhm};
    }
    return {Fixed(ohms), kOhm};
}

// Same thresholds as capacitors without a picosecond step: below 0.0001 µs the value is shown in
// microseconds.
ScaledValue ScaleTime(double seconds) {
    const double v = seconds * kMega;  // microseconds
    if (v > 1000.0) {
        return {Fixed(v / 1000.0), kMilliSecond};
    }
    if (v > 1.0) {
        return {Fixed(v), kMicroSecond};
    }
    if (v > 0.0001) {
        return {Fixed(v * 1000.0), kNanoSecond};
    }
    return {Fixed(v), kMicroSecond};
}

std::complex<double> LoopFilterImpedance(const LoopFilterDesign& design, double omega) {
    const std::complex<double> s(0.0, omega);
    // Admittance of C1 ∥ (R2 + C2) at the charge-pump node; the R1–C3 branch loads it, and C3 divides the
    // node voltage by 1 + sR1C3:  Z = 1 / (Y1·(1 + sR1C3) + sC3).
    const std::complex<double> y1 = s * design.c1 + 1.0 / (design.r2 + 1.0 / (s * design.c2));
    return 1.0 / (y1 * (1.0 + s * design.r1 * design.c3) + s * design.c3);
}

// The 1/(sN) factor is the VCO's integration divided by N; the other factors are positive reals,
// so the phase of G is arg Z − 90°.
std::complex<double> OpenLoopGain(const LoopFilterDesign& design, double omega) {
    const std::complex<double> s(0.0, omega);
    return design.kphi * design.kvco * LoopFilterImpedance(design, omega) / (s * design.n);
}

// C3 may be zero, which drops the R1–C3 branch; the other parts and gains must be finite and
// positive.
std::optional<AchievedLoop> AchievedLoopOf(const LoopFilterDesign& design) {
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (design.status != LoopFilterStatus::kOk || !usable(design.c1) || !usable(design.c2) ||
        !usable(design.r1) || !usable(design.r2) || !std::isfinite(design.c3) || design.c3 < 0.0 ||
        !usable(design.kphi) || !usable(design.kvco) || !usable(design.n)) {
        return std::nullopt;
    }
    const auto magnitude = [&design](double hz) { return std::abs(OpenLoopGain(design, kTwoPi * hz)); };
    double low = std::log(kLowestHz);
    double high = std::log(kHighestHz);
    // A crossover must lie between the bounds: gain above 1 at 1 mHz and below 1 at 1 THz. A NaN
    // magnitude fails both tests and gives nullopt.
    if (!(magnitude(kLowestHz) > 1.0) || !(magnitude(kHighestHz) < 1.0)) {
        return std::nullopt;
    }
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double middle = 0.5 * (low + high);
        if (magnitude(std::exp(middle)) > 1.0) {
            low = middle;
        } else {
            high = middle;
        }
    }
    AchievedLoop loop;
    loop.bandwidthHz = std::exp(0.5 * (low + high));
    // arg G lies between −270° and −90° for this filter; arg Z in (−180°, 0°) keeps it unwrapped.
    const double argZ = std::arg(LoopFilterImpedance(design, kTwoPi * loop.bandwidthHz));
    // The margin is 180° plus arg G. Example: arg Z = −40° gives arg G = −130° and a 50° margin.
    loop.phaseMarginDeg = 180.0 + (argZ - kPi / 2.0) * 180.0 / kPi;
    return loop;
}

// Example: 12345 Hz gives "12.345 KHz"; 1e6 Hz and above are shown in MHz.
std::string AchievedText(const AchievedLoop& loop) {
    double value = loop.bandwidthHz;
    const char* unit = kHz;
    if (value >= kMega) {
        value /= kMega;
        unit = kMHz;
    } else if (value >= kKilo) {
        value /= kKilo;
        unit = kKHz;
    }
    char bandwidth[64];
    std::snprintf(bandwidth, sizeof bandwidth, "%.3f %s", value, unit);
    char text[160];
    std::snprintf(text, sizeof text, kAchievedFormat, bandwidth, loop.phaseMarginDeg);
    return text;
}

}  // namespace ts8840::devices
