// The PLL device's calculators: the M and R dividers from the VCO, comparison and reference frequencies,
// the passive third-order loop filter design, and the loop that filter actually achieves.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <string>

namespace ts8840::devices {

// ---- M and R dividers ----

struct DividerInput {
    std::string vco;             // "VCO Frequency:" text
    std::string vcoUnit;         // "KHz" or "MHz"
    std::string comparison;      // "Comparison Frequency:" text
    std::string comparisonUnit;  // "Hz" or "KHz"
    std::string reference;       // "Reference Frequency:" text, MHz
};

enum class DividerStatus {
    kOk,
    kNotANumber,      // "Input a real number": the calculation ends
    kDivisionByZero,  // "Division by 0": the calculation ends
    kOutOfRange,      // "Error - Invalid M and R result": M and R are still taken
};

struct DividerResult {
    DividerStatus status = DividerStatus::kOk;
    std::int32_t m = 0;
    std::int32_t r = 0;
};

// A frequency text as the divider calculators take it: digits, "." and "," only (empty is valid).
[[nodiscard]] bool IsRealNumberText(const std::string& text);
[[nodiscard]] DividerResult CalculateDividers(const DividerInput& input);

// ---- Loop filter ----

struct LoopFilterInput {
    std::string desiredFrequency;
    std::string desiredUnit;  // "MHz" / "KHz"
    std::string comparisonFrequency;
    std::string comparisonUnit;  // "KHz" / "Hz"
    std::string loopBandwidth;
    std::string bandwidthUnit;   // "KHz" / "Hz"
    std::string vcoGain;         // MHz/V
    std::string comparatorGain;  // uA/(2*pi*rad)
    std::string phaseMargin;     // degrees
    std::string attenuation;     // dB
};

enum class LoopFilterStatus { kOk, kFdZero, kFnZero, kFcompZero, kKoZero, kKdZero };

// The components in farads, ohms and seconds, and what the loop is made of.
struct LoopFilterDesign {
    LoopFilterStatus status = LoopFilterStatus::kOk;
    bool phaseWarning = false;  // the phase margin is 0 or less, or 90 degrees or more
    double c1 = 0, c2 = 0, c3 = 0;
    double r1 = 0, r2 = 0;
    double t1 = 0, t2 = 0, t3 = 0;
    double kphi = 0;  // A per 2π rad
    double kvco = 0;  // Hz per V
    double n = 0;     // fd / fcomp
};

[[nodiscard]] LoopFilterDesign DesignLoopFilter(const LoopFilterInput& input);

// A value as the outputs show it: the number text ("%lf") and its unit label.
struct ScaledValue {
    std::string text;
    std::string unit;
};
[[nodiscard]] ScaledValue ScaleCapacitor(double farads);
[[nodiscard]] ScaledValue ScaleResistor(double ohms);
[[nodiscard]] ScaledValue ScaleTime(double seconds);

// The filter's transfer impedance V(C3) / I(charge pump) at the angular frequency: C1 ∥ (R2 + C2) ∥ (R1 +
// C3), the output taken across C3.
[[nodiscard]] std::complex<double> LoopFilterImpedance(const LoopFilterDesign& design, double omega);
// The open loop Kφ·Kvco·Z(jω) / (jω·N).
[[nodiscard]] std::complex<double> OpenLoopGain(const LoopFilterDesign& design, double omega);

struct AchievedLoop {
    double bandwidthHz = 0;     // where |G| = 1
    double phaseMarginDeg = 0;  // 180° + arg G there
};
// The 0 dB crossover and the phase margin there; nullopt when the components cannot make a loop or no
// crossover lies between 1 mHz and 1 THz.
[[nodiscard]] std::optional<AchievedLoop> AchievedLoopOf(const LoopFilterDesign& design);
// "Achieved: loop bandwidth 12.345 KHz, phase margin 40.0°".
[[nodiscard]] std::string AchievedText(const AchievedLoop& loop);

}  // namespace ts8840::devices
