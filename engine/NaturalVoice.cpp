/*
 * Shifts the pitch of a mono voice by overlapping grains cut around pitch marks, with the formants
 * scaled separately. For each sample, process stores and filters the input, places the marks that
 * have become possible, adds the grains that can still reach the due output sample, then reads
 * that sample out. The pitch tracker runs at intervals on a decimated copy and sets period, voiced
 * and pitchRatio, which new marks record. Positions are absolute sample counts, masked to index
 * rings of one common size. prepare must run before process.
 */
#include "engine/NaturalVoice.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// About -55 dB relative to full scale, compared with the filtered, decimated frame and not with
// the raw input.
constexpr double silenceRms = 0.0018;
// Old marks are dropped in batches of at least 257, so the erase at the front of the vector is not
// repeated for single marks.
constexpr size_t marksKeptBehind = 256;

int pitchClass (int note) noexcept
{
    // The remainder of a negative number is negative in C++, so note -1 needs the added 12 to
    // become class 11.
    return ((note % 12) + 12) % 12;
}

double medianOf (double a, double b, double c) noexcept
{
    return std::max (std::min (a, b), std::min (std::max (a, b), c));
}

double square (float v) noexcept
{
    const auto d = (double) v;
    return d * d;
}

} // namespace

int nearestScaleNote (double note, uint16_t mask) noexcept
{
    if ((mask & 0xFFF) == 0)
        return -1;

    const int base = (int) std::floor (note);
    double best = 1.0e9;
    int result = -1;

    // The range reaches an octave to both sides, so a mask with a single bit still offers the
    // nearer of two notes: with just bit 0 set, 67.2 is 7.2 from 60 and 4.8 from 72, and gives 72.
    // On a tie the strict comparison keeps the lower note.
    for (int k = base - 12; k <= base + 13; ++k)
    {
        if ((mask & (1u << pitchClass (k))) != 0 && std::abs (note - k) < best)
        {
            best = std::abs (note - k);
            result = k;
        }
    }

    return result;
}

void NaturalVoice::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Periods are in samples and cover 85 to 900 Hz: about 564.7 down to 53.3 at 48 kHz.
    maxPeriod = sampleRate / 85.0;
    minPeriod = sampleRate / 900.0;
    unvoicedSpacing = std::round (0.005 * sampleRate);
    // Two longest periods leave room for a grain's own half width and for the input it reads after
    // its mark. At 48 kHz this is 1134 samples.
    latencySamples = (int32_t) std::ceil (2.0 * maxPeriod) + 4;

    const auto wanted = (int) (2.0 * latencySamples + 8.0 * maxPeriod + 8192.0);
    // A power of two lets a mask replace the modulo on absolute positions. At 48 kHz 14977 samples
    // are wanted and 16384 allocated.
    ringSize = 1;
    while (ringSize < wanted)
        ringSize *= 2;
    ringMask = ringSize - 1;

    inputRing.assign ((size_t) ringSize, 0.0f);
    highPassRing.assign ((size_t) ringSize, 0.0f);
    designHighPass (highPass1.coefficients, sampleRate, 72.25, 0.5412);
    designHighPass (highPass2.coefficients, sampleRate, 72.25, 1.3066);
    sumRing.assign ((size_t) ringSize, 0.0f);
    weightRing.assign ((size_t) ringSize, 0.0f);

    decimation = std::max (1, (int) std::lround (sampleRate / 12000.0));
    decimatedRate = sampleRate / decimation;

    // The cut-off stays below the decimated Nyquist frequency: at 48 kHz the decimation is 4, the
    // new rate 12 kHz and the cut-off 4560 Hz.
    const double lowPassHz = std::min (0.45 * sampleRate, 0.38 * decimatedRate);
    designLowPass (lowPass1.coefficients, sampleRate, lowPassHz, 0.5412);
    designLowPass (lowPass2.coefficients, sampleRate, lowPassHz, 1.3066);
    decimatedRing.assign (decimatedRingSize, 0.0f);

    // At 48 kHz the lags run from 13 to 144 decimated samples, and the tracker runs once per 30 of
    // them, which is 2.5 ms.
    minLag = std::max (2, (int) std::floor (decimatedRate / 900.0));
    maxLag = lagWindow = (int) std::ceil (decimatedRate / 85.0) + 2;
    trackerHop = std::max (1, (int) std::lround (0.0025 * decimatedRate));

    frame.assign ((size_t) (lagWindow + maxLag + 4), 0.0);
    // refinePeriod copies at most one window, its longest lag and seven lanes of padding: 564 +
    // 593 + 7 = 1164 samples at 48 kHz, where this allocates 1165.
    refineSpan.assign ((size_t) maxPeriod + (size_t) std::ceil (1.05 * maxPeriod) + 8, 0.0f);
    difference.assign ((size_t) (maxLag + 2), 0.0);
    normalisedDifference.assign ((size_t) (maxLag + 2), 0.0);

    // The purge keeps at most 257 marks behind half a ring; the marks within half a ring are at least
    // half of the shortest accepted period (0.9 minPeriod) apart.
    const double closestMarks = 0.45 * minPeriod;
    // Reserving here spares placePitchMarks a reallocation during processing. At 48 kHz the sum is
    // 256 + 4 + 342 = 602 marks.
    marks.reserve (marksKeptBehind + 4 + (size_t) std::ceil (0.5 * ringSize / closestMarks));

    kernels = SquaredDifferenceKernels::fastest();
    // Comes last because reset clears the rings sized above and derives the starting period from
    // maxPeriod.
    reset();
}

void NaturalVoice::reset() noexcept
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (highPassRing.begin(), highPassRing.end(), 0.0f);
    std::fill (sumRing.begin(), sumRing.end(), 0.0f);
    std::fill (weightRing.begin(), weightRing.end(), 0.0f);
    std::fill (decimatedRing.begin(), decimatedRing.end(), 0.0f);

    for (auto* stage : { &highPass1, &highPass2, &lowPass1, &lowPass2 })
        stage->reset();

    sampleCount = 0;
    decimatedCount = 0;
    decimationPhase = 0;
    hopCounter = 0;

    marks.clear();
    lastMarkPosition = 0.0;
    synthesisTime = 0.0;

    voiced = false;
    period = maxPeriod / 2.0;
    missCount = 0;
    // Zero stands for no estimate. Real entries are logarithms of periods in samples, at least
    // about ln 48 = 3.87 at 48 kHz, so the two cannot be confused.
    recentLog1 = recentLog2 = 0.0;

    pitchRatio = 1.0;
    previousNote = -1;
}

void NaturalVoice::process (const float* input, float* output, int count) noexcept
{
    if (count <= 0)
        return;

    // Parameters are read once per call here. The result is the speed at which grains read the
    // input: an inverse ratio of 0.5 gives 2, which moves the formants up an octave.
    const double formantRatio = 1.0 / juce::jlimit (0.5, 2.0, params.inverseFormantRatio);
    const auto wet = (float) juce::jlimit (0.0, 1.0, params.wetMix);

    for (int i = 0; i < count; ++i)
    {
        analyse (input[i]);
        placePitchMarks();

        // sampleCount already includes the current sample, so this is the newest position less the
        // latency. It is negative for the first latencySamples outputs, which are silent.
        const int64_t outPos = sampleCount - 1 - latencySamples;

        // A grain reaches at most maxPeriod to either side of its centre, so once this loop ends
        // no later grain can change the sample at outPos.
        while (synthesisTime <= (double) outPos + maxPeriod)
            grainStep (formantRatio);

        float y = 0.0f;

        if (outPos >= 0)
        {
            const auto j = (size_t) (outPos & ringMask);
            // Where grains overlap densely the sum is divided by its weight; below a weight of 1
            // it is left alone, so the edge of an isolated grain keeps its fade instead of being
            // amplified.
            y = sumRing[j] / std::max (1.0f, weightRing[j]);
            // The slot will be reused one ring length later and grains add to it, so it must be
            // emptied once read.
            sumRing[j] = 0.0f;
            weightRing[j] = 0.0f;
            // The dry sample comes from the same delayed position, which keeps both parts aligned
            // in the mix.
            y = (1.0f - wet) * inputRing[j] + wet * y;
        }

        output[i] = y;
    }
}

void NaturalVoice::analyse (float x) noexcept
{
    const auto index = (size_t) (sampleCount & ringMask);
    inputRing[index] = x;

    const double h = highPass2.process (highPass1.process ((double) x));
    highPassRing[index] = (float) h;
    ++sampleCount;

    // The low-pass runs on the samples that decimation drops too: its state has to advance at the
    // full rate, and filtering first limits aliasing.
    const double l = lowPass2.process (lowPass1.process (h));

    if (++decimationPhase >= decimation)
    {
        decimationPhase = 0;
        decimatedRing[(size_t) (decimatedCount & (decimatedRingSize - 1))] = (float) l;
        ++hopCounter;
        ++decimatedCount;

        if (hopCounter >= trackerHop)
        {
            hopCounter = 0;
            trackPitch();
        }
    }
}

void NaturalVoice::trackPitch() noexcept
{
    // The tracker needs one full frame of history, 288 decimated samples or 24 ms at 48 kHz.
    if (decimatedCount < lagWindow + maxLag)
        return;

    const double threshold = juce::jlimit (0.0, 1.0, params.trackerThreshold);
    const double rms = loadTrackerFrame();
    computeNormalisedDifference();

    const int global = findFirstDip (threshold);
    const int lag = voiced ? preferDipNearHeldPeriod (global, threshold) : global;

    if (lag > 0 && rms > silenceRms)
    {
        // The decimated lag is scaled back to input samples, then sharpened on the full-rate
        // signal.
        const double estimate = refinePeriod (decimation * interpolateLag (lag));

        // Written so that a non-finite estimate fails too.
        if (estimate >= 0.9 * minPeriod && estimate <= 1.02 * maxPeriod)
        {
            acceptEstimate (estimate);
            snapToScale();
            return;
        }
    }

    recordFailedRun();
    // Failed runs update the ratio as well, so changes to the transposition still take effect
    // while no pitch is found.
    snapToScale();
}

double NaturalVoice::loadTrackerFrame() noexcept
{
    const int n = lagWindow + maxLag;
    double energy = 0.0;

    for (int j = 0; j < n; ++j)
    {
        const auto v = (double) decimatedRing[(size_t) ((decimatedCount - n + j) & (decimatedRingSize - 1))];
        frame[(size_t) j] = v;
        energy += v * v;
    }

    return std::sqrt (energy / n);
}

void NaturalVoice::computeNormalisedDifference() noexcept
{
    const double* x = frame.data();
    double* d = difference.data();
    double* nd = normalisedDifference.data();

    kernels.doubles (x, x + 1, lagWindow, maxLag, d + 1);

    nd[0] = 1.0;
    double running = 0.0;

    for (int tau = 1; tau <= maxLag; ++tau)
    {
        running += d[tau];
        // Dividing by the mean of the differences so far keeps very short lags near 1. For
        // differences 4, 2 and 0.3 the results are 1, 0.67 and 0.14. Digital silence gives 1,
        // which is no dip.
        nd[tau] = running > 0.0 ? tau * d[tau] / running : 1.0;
    }
}

int NaturalVoice::findFirstDip (double threshold) const noexcept
{
    const double* nd = normalisedDifference.data();

    for (int tau = minLag; tau < maxLag; ++tau)
    {
        // The limit runs from 0.05 to 0.25 with the threshold. Taking the first dip below it, not
        // the deepest, avoids settling on a multiple of the period; the inner loop then walks down
        // to the dip's bottom.
        if (nd[tau] < 0.2 * threshold + 0.05)
        {
            while (tau + 1 < maxLag && nd[tau] > nd[tau + 1])
                ++tau;
            return tau;
        }
    }

    return -1;
}

int NaturalVoice::preferDipNearHeldPeriod (int global, double threshold) const noexcept
{
    // Near the period already held, a clear dip wins over an octave jump of the global search.
    const double* nd = normalisedDifference.data();
    const double previousLag = period / decimation;
    // The search covers 0.8 to 1.25 times the held lag. Stopping two short of maxLag keeps the
    // neighbours that interpolateLag reads inside the array.
    const int lo = std::max (minLag, (int) std::floor (0.8 * previousLag));
    const int hi = std::min (maxLag - 2, (int) std::ceil (1.25 * previousLag));
    int local = -1;

    for (int tau = lo; tau <= hi; ++tau)
        if (local < 0 || nd[tau] < nd[local])
            local = tau;

    if (local > 0 && nd[local] < 0.2 * threshold + 0.3)
    {
        bool useLocal = global < 0;

        if (! useLocal && ! (lo - 1 <= global && global <= hi + 1))
        {
            const double q = global / previousLag;
            const bool multiple = std::abs (q - 2.0) < 0.12 || std::abs (q - 3.0) < 0.18 || std::abs (q - 0.5) < 0.04;
            // With 60 held and 120 found globally, q is 2. If the dips are 0.2 and 0.1, the held
            // side wins because 0.2 is below 1.6 * 0.1 + 0.05 = 0.21.
            useLocal = multiple && nd[local] < 1.6 * nd[global] + 0.05;
        }

        if (useLocal)
            return local;
    }

    return global;
}

double NaturalVoice::interpolateLag (int lag) const noexcept
{
    const double* nd = normalisedDifference.data();
    const double y0 = nd[lag - 1], y1 = nd[lag], y2 = nd[lag + 1];
    const double den = y0 - 2.0 * y1 + y2;
    // The offset is the vertex of a parabola through three points: values 0.3, 0.1 and 0.2 move
    // the lag by 0.17. A nearly straight line has no usable vertex, so the lag stays whole.
    return std::abs (den) > 1.0e-12 ? lag + juce::jlimit (-1.0, 1.0, 0.5 * (y0 - y2) / den) : (double) lag;
}

void NaturalVoice::acceptEstimate (double estimate) noexcept
{
    const double logPeriod = std::log (estimate);
    double value = logPeriod;

    if (! voiced)
    {
        // An onset needs two estimates in a row within about a semitone.
        if (pendingLog == 0.0 || std::abs (logPeriod - pendingLog) > 0.06)
        {
            pendingLog = logPeriod;
            recentLog1 = recentLog2 = 0.0;
            return;
        }
    }
    else if (recentLog1 != 0.0 && recentLog2 != 0.0 && std::abs (logPeriod - recentLog1) >= 0.03)
    {
        // A jump of half a semitone or more is replaced by the median of three, which hides a
        // single outlier. The raw value is still stored below, so a second reading near it is
        // accepted directly.
        value = medianOf (recentLog1, recentLog2, logPeriod);
    }

    recentLog2 = recentLog1;
    recentLog1 = logPeriod;
    pendingLog = 0.0;
    period = std::exp (value);
    voiced = true;
    missCount = 0;
}

void NaturalVoice::recordFailedRun() noexcept
{
    if (! voiced)
    {
        recentLog1 = recentLog2 = 0.0;
        return;
    }

    ++missCount;
    pendingLog = 0.0;

    // Four failed runs in a row keep the held period, bridging short dropouts; the fifth ends the
    // voiced state.
    if (missCount > 4)
    {
        voiced = false;
        recentLog1 = recentLog2 = 0.0;
    }
}

double NaturalVoice::refinePeriod (double estimate) noexcept
{
    // The margin covers the coarse lag's error of about one decimated step. At 48 kHz an estimate
    // of 200.4 searches lags 194 to 207.
    const int lo = std::max (2, (int) std::floor (estimate) - decimation - 2);
    const int hi = std::min ((int) std::ceil (estimate) + decimation + 2, (int) std::ceil (1.05 * maxPeriod));

    if (hi <= lo + 2)
        return estimate;

    const int n = (int) std::min (maxPeriod, (double) (lagWindow * decimation));
    const int64_t start = sampleCount - 1 - (n + hi);

    if (start < 0)
        return estimate;

    constexpr int maxCount = 64;
    const int count = std::min (hi - lo + 1, maxCount);

    // The compared samples, unwrapped. The kernels run lags in groups of eight: the lags past count
    // read a few samples beyond the newest, still inside the ring, and their sums are never used.
    const int lanes = (count + 7) / 8 * 8;
    float* span = refineSpan.data();
    const int spanLength = n + lo + lanes - 1;

    const auto first = (size_t) (start & ringMask);
    // The span is shorter than the ring, so it wraps at most once and two copies are enough.
    const auto beforeWrap = std::min ((size_t) spanLength, (size_t) ringSize - first);
    std::copy_n (highPassRing.data() + first, beforeWrap, span);
    std::copy_n (highPassRing.data(), (size_t) spanLength - beforeWrap, span + beforeWrap);

    double e[maxCount];
    kernels.floats (span, span + lo, n, lanes, e);

    int k = 0;
    for (int i = 1; i < count; ++i)
        if (e[i] < e[k])
            k = i;

    // A minimum at either end of the range has no neighbour on one side and may not be a real dip,
    // so the incoming estimate stands.
    if (k <= 0 || k >= count - 1)
        return estimate;

    const double den = e[k - 1] - 2.0 * e[k] + e[k + 1];

    if (std::abs (den) > 1.0e-12)
        return lo + k + juce::jlimit (-1.0, 1.0, 0.5 * (e[k - 1] - e[k + 1]) / den);

    return lo + k;
}

void NaturalVoice::placePitchMarks() noexcept
{
    const auto last = (double) (sampleCount - 1);

    // Placement that fell far behind restarts one period's reach behind the newest sample.
    if (lastMarkPosition < last - 3.0 * maxPeriod)
        lastMarkPosition = last - maxPeriod;

    for (;;)
    {
        const double spacing = voiced ? period : unvoicedSpacing;
        const double expected = lastMarkPosition + spacing;

        if (! voiced)
        {
            if (expected > last)
                break;

            marks.push_back ({ expected, spacing, pitchRatio, 0 });
            lastMarkPosition = expected;
            previousMarkVoiced = false;
            continue;
        }

        // The energy peak of the high-passed input near where the next period should start; the
        // first voiced mark searches wider.
        const double radius = spacing * (previousMarkVoiced ? 0.3 : 0.5);
        const int halfWidth = std::max (3, (int) (0.1 * spacing));

        // Candidates are scored with energy on both sides, so the search waits until the last
        // window has been written. The loop is tried again at the next sample.
        if (halfWidth + expected + radius + 2.0 > last)
            break;

        const auto first = (int64_t) std::floor (expected - radius);
        const auto lastCandidate = (int64_t) std::ceil (expected + radius);
        const auto at = [this] (int64_t q) { return square (highPassRing[(size_t) (q & ringMask)]); };

        double energy = 0.0;
        for (int64_t q = first - halfWidth; q <= first + halfWidth; ++q)
            energy += at (q);

        int64_t best = first;
        double bestScore = -std::numeric_limits<double>::infinity();

        for (int64_t k = first; k <= lastCandidate; ++k)
        {
            // The window sum slides by adding the sample that enters and removing the one that
            // leaves. Rounding can take it slightly below zero, hence the limit in the score.
            if (k > first)
                energy = energy + at (k + halfWidth) - at (k - halfWidth - 1);

            const double z = ((double) k - expected) / radius;
            // The weight falls from 1 at the expected position to 0.55 at the edge of the search,
            // so a distant peak must be clearly stronger to win.
            const double score = (1.0 - 0.45 * z * z) * std::max (energy, 0.0);

            if (score > bestScore)
            {
                bestScore = score;
                best = k;
            }
        }

        // A peak within half a period of the previous mark is rejected in favour of the expected
        // position. prepare relies on this minimum distance when it reserves room.
        const double position =
            (double) best > lastMarkPosition + 0.5 * spacing ? (double) best : lastMarkPosition + spacing;
        marks.push_back ({ position, spacing, pitchRatio, 1 });
        lastMarkPosition = position;
        previousMarkVoiced = true;
    }

    purgeMarks (last);
}

void NaturalVoice::purgeMarks (double last) noexcept
{
    if (marks.size() < 3)
        return;

    // The newest two marks always stay. Positions rise, so more than 256 marks lie behind the
    // limit exactly when mark 256 does.
    const double limit = last - 0.5 * ringSize;
    const size_t keepFrom = marks.size() - 2;

    if (keepFrom <= marksKeptBehind || marks[marksKeptBehind].position >= limit)
        return;

    size_t i = marksKeptBehind + 1;
    while (i < keepFrom && marks[i].position < limit)
        ++i;

    marks.erase (marks.begin(), marks.begin() + (std::ptrdiff_t) i);
    // The cursor is an index, so it moves down with the erased marks, or to the oldest one left if
    // its own mark is gone.
    markCursor = markCursor > i ? markCursor - i : 0;
}

void NaturalVoice::grainStep (double formantRatio) noexcept
{
    const auto last = (double) (sampleCount - 1);

    if (marks.empty())
    {
        synthesisTime += unvoicedSpacing;
        return;
    }

    const auto numMarks = (uint64_t) marks.size();

    // The cursor is kept between grains, so these loops usually move it little. They end at the
    // newest mark at or before the grain, or at the first mark if there is none.
    if (markCursor >= numMarks)
        markCursor = numMarks - 1;
    while (markCursor + 1 < numMarks && marks[markCursor + 1].position <= synthesisTime)
        ++markCursor;
    while (markCursor > 0 && marks[markCursor].position > synthesisTime)
        --markCursor;

    // The newest mark at or before the grain whose whole reading span has been written.
    auto source = markCursor;
    while (source > 0
           && marks[source].position + formantRatio * std::min (marks[source].period, maxPeriod) + 3.0 > last)
        --source;

    const auto& mark = marks[source];
    double halfWidth = std::min (mark.period, maxPeriod);

    // A voiced grain shrinks so that its faster reading still spans one period per side: with
    // period 200 and ratio 1.25 it is 160 wide per side and reads 200.
    if (mark.voiced != 0 && formantRatio > 1.0)
        halfWidth /= formantRatio;

    // A mark whose oldest sample may have been overwritten in the ring contributes nothing, but
    // time still advances below.
    if (mark.position - halfWidth * formantRatio - 2.0 > last - ringSize + 4.0)
    {
        const auto firstK = std::max<int64_t> (0, (int64_t) std::ceil (synthesisTime - halfWidth));
        const auto lastK = (int64_t) std::floor (synthesisTime + halfWidth);

        // The Hann window's cosine by rotation, one step of pi / halfWidth per sample; over a grain
        // it drifts by far less than the float rounding of the weight.
        const double step = juce::MathConstants<double>::pi / halfWidth;
        const double stepCos = std::cos (step), stepSin = std::sin (step);
        const double startAngle = step * ((double) firstK - synthesisTime);
        double c = std::cos (startAngle), s = std::sin (startAngle);

        for (int64_t k = firstK; k <= lastK; ++k)
        {
            const double offset = (double) k - synthesisTime;
            const auto w = (float) (0.5 + 0.5 * c);
            const float v = readCubic (mark.position + offset * formantRatio);
            const auto j = (size_t) (k & ringMask);
            sumRing[j] += v * w;
            weightRing[j] += w;

            const double nextC = c * stepCos - s * stepSin;
            s = s * stepCos + c * stepSin;
            c = nextC;
        }
    }

    // Grain spacing sets the new pitch: a period of 200 at ratio 2 puts grains 100 samples apart,
    // an octave up. The minimum of 8 guarantees progress in the loop in process.
    synthesisTime += std::max (8.0, mark.period / mark.ratio);
}

float NaturalVoice::readCubic (double position) const noexcept
{
    const double whole = std::floor (position);
    const auto i = (int64_t) whole;
    const auto u = (float) (position - whole);

    // The cubic uses one sample before the position and two after it, which is why grainStep
    // leaves margins around its reading span.
    const float ym1 = inputRing[(size_t) ((i - 1) & ringMask)];
    const float y0 = inputRing[(size_t) (i & ringMask)];
    const float y1 = inputRing[(size_t) ((i + 1) & ringMask)];
    const float y2 = inputRing[(size_t) ((i + 2) & ringMask)];

    const float a1 = 0.5f * (y1 - ym1);
    const float a2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float a3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return ((a3 * u + a2) * u + a1) * u + y0;
}

void NaturalVoice::snapToScale() noexcept
{
    double correction = 0.0;

    if (voiced)
    {
        // A period of 200 at 48 kHz is 240 Hz, or note 58.51 with a 440 Hz reference. 59 is
        // nearer, but after 58 the test below compares 0.49 + 0.12 with 0.51 and stays on 58.
        const double note = 12.0 * std::log2 (sampleRate / period / params.referencePitch) + 69.0;
        int target = nearestScaleNote (note, params.scaleMask);

        // Keep the previous note until another is clearly (0.12 semitones) nearer.
        if (target >= 0 && previousNote >= 0 && target != previousNote
            && (params.scaleMask & (1u << pitchClass (previousNote))) != 0
            && std::abs (note - target) + 0.12 > std::abs (note - previousNote))
            target = previousNote;

        previousNote = target;
        // An empty mask gives target -1 and so no correction, leaving the plain transposition.
        correction = target >= 0 ? target - note : 0.0;
    }

    // The limit of two octaves each way keeps the ratio between 0.25 and 4.
    pitchRatio = std::pow (2.0, juce::jlimit (-24.0, 24.0, params.semitones + correction) / 12.0);
}
