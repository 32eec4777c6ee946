#pragma once

/** Second-order section coefficients, normalised so that a0 = 1; the recursion subtracts the a terms. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** One biquad in transposed direct form II, entirely in double. */
struct BiquadStage
{
    BiquadCoefficients coefficients;
    double s1 = 0.0, s2 = 0.0;

    double process (double v) noexcept
    {
        const auto& c = coefficients;
        const double y = c.b0 * v + s1;
        s1 = c.b1 * v - c.a1 * y + s2;
        s2 = c.b2 * v - c.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }
};

/** Second-order low-pass at frequency Hz with quality q (two stages with q 0.5412 and 1.3066 make a
    fourth-order Butterworth). */
void designLowPass (BiquadCoefficients& c, double sampleRate, double frequency, double q) noexcept;

/** Second-order high-pass, the counterpart of designLowPass. */
void designHighPass (BiquadCoefficients& c, double sampleRate, double frequency, double q) noexcept;
