/*
 * Computes low-pass and high-pass biquad coefficients with the bilinear transform; both designs
 * share their feedback terms and differ in the feed-forward ones.
 */
#include "engine/Biquad.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
// The terms both designers share: cos w, a0 and the normalised feedback coefficients.
struct SharedTerms
{
    double c, a0, a1, a2;
};

SharedTerms sharedTerms (double sampleRate, double frequency, double q) noexcept
{
    // The frequency must lie between 0 and half the sample rate and q above 0, which keeps alpha
    // positive and the poles stable.
    const double w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    const double c = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    return { c, a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
}
} // namespace

void designLowPass (BiquadCoefficients& c, double sampleRate, double frequency, double q) noexcept
{
    const auto p = sharedTerms (sampleRate, frequency, q);
    c.b0 = c.b2 = 0.5 * (1.0 - p.c) / p.a0;
    c.b1 = (1.0 - p.c) / p.a0;
    c.a1 = p.a1;
    c.a2 = p.a2;
}

void designHighPass (BiquadCoefficients& c, double sampleRate, double frequency, double q) noexcept
{
    const auto p = sharedTerms (sampleRate, frequency, q);
    // These three sum to zero, so DC is blocked.
    c.b0 = c.b2 = 0.5 * (1.0 + p.c) / p.a0;
    c.b1 = -(1.0 + p.c) / p.a0;
    c.a1 = p.a1;
    c.a2 = p.a2;
}
