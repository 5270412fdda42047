/*
 * Smooths one period of a periodic signal with a normalised bell-shaped kernel. SetWidth builds
 * the taps and drops the cached spectrum; Apply extends the period into the work buffer, then
 * either adds up shifted copies or multiplies spectra. The work buffer belongs to the object, so
 * two calls on one object must not overlap.
 */
#include "editors/YCircularSmoother.h"

#include "editors/YVectorOps.h"

#include <algorithm>
#include <cmath>

YCircularSmoother::YCircularSmoother()
{
    m_fft.normalize = true;
    m_fft.gain = 1.0f;
    SetWidth(1.0);
}

YCircularSmoother& YCircularSmoother::operator=(const YCircularSmoother& other)
{
    if (this == &other)
        return *this;
    m_radius = other.m_radius;
    m_kernel = other.m_kernel;
    m_work = other.m_work;
    m_kernelSpectrum = other.m_kernelSpectrum;
    m_kernelSum = other.m_kernelSum;
    m_fft = other.m_fft;
    m_transformSize = other.m_transformSize;
    return *this;
}

void YCircularSmoother::Grow(std::vector<float>& array, size_t count)
{
    if (array.size() < count)
        array.resize(count);
}

void YCircularSmoother::SetWidth(double w)
{
    if (!(w > 0.0) || !std::isfinite(w))
        w = 0.001;
    // Beyond this the radius would not fit the counts (the generator stays at 256).
    w = std::min(w, double(kMaxRadius));
    if (w == double(m_radius))
        return;
    int n = int(std::ceil(w));
    m_radius = n;
    Grow(m_kernel, size_t(2 * n + 1));
    m_transformSize = 0;
    m_kernel[size_t(n)] = 1.0f;
    // Scales the exponent so that it reaches -4 at k = w. For w = 2 the side taps are 0.368 and
    // 0.018, the sum is 1.772 and the centre tap ends as 0.564.
    double d = 2.0 / w;
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
        double x = k * d;
        float v = float(std::exp(-(x * x)));
        m_kernel[size_t(n - k)] = m_kernel[size_t(n + k)] = v;
        sum += v;
    }
    m_kernelSum = 2.0 * sum + 1.0;
    YVectorScale(m_kernel.data(), 2 * n + 1, float(1.0 / m_kernelSum));
}

int YCircularSmoother::PrepareSize(int n, bool fft)
{
    int c = n + 2 * m_radius;
    if (!fft) {
        Grow(m_work, size_t(c));
        return c;
    }
    if (c > 2) {
        int p = 1;
        while (p < c)
            p *= 2;
        c = p;
    }
    Grow(m_work, size_t(c));
    // The spectrum depends only on the kernel and the length, and SetWidth zeroes the length for a
    // new kernel.
    if (c != m_transformSize) {
        Grow(m_kernelSpectrum, size_t(c));
        int taps = 2 * m_radius + 1;
        YSignalCopy(m_kernelSpectrum.data(), m_kernel.data(), taps);
        YSignalZero(m_kernelSpectrum.data() + taps, c - taps);
        m_fft.SetSize(c);
        m_fft.ForwardTransform(m_kernelSpectrum.data());
        YSignalOffset(m_kernelSpectrum.data(), c, 1e-15f);
        m_transformSize = c;
    }
    return c;
}

void YCircularSmoother::Apply(float* dst, const float* src, int n, bool allowFFT)
{
    if (n < 1)
        return;
    bool fft = allowFFT && m_radius > kDirectRadiusLimit;
    int c = PrepareSize(n, fft);
    int r = m_radius;
    float* work = m_work.data();
    // One period with its periodic extension on both sides, read modulo n so that any radius
    // and any n fit.
    int start = (n - r % n) % n;
    // src[0] lands at work[r]: with n = 5 and r = 7 the copy starts at src[3], and work[7] is
    // src[0].
    for (int m = 0, k = start; m < c; ++m) {
        work[m] = src[k];
        if (++k == n)
            k = 0;
    }
    const float* kernel = m_kernel.data();
    if (!fft) {
        YVectorScaledCopy(dst, work, n, kernel[0]);
        for (int j = 1; j <= 2 * r; ++j)
            YVectorAddScaled(dst, work + j, n, kernel[j]);
        return;
    }
    m_fft.ForwardTransform(work);
    YSignalOffset(work, c, 1e-15f);
    const float* spectrum = m_kernelSpectrum.data();
    // The first two floats are the two purely real bins, each multiplied alone; the rest are
    // complex pairs.
    work[0] *= spectrum[0];
    work[1] *= spectrum[1];
    YSignalComplexMultiply(work + 2, work + 2, spectrum + 2, c / 2 - 1);
    m_fft.InverseTransform(work);
    // The kernel starts at index 0, not at its centre, which delays the result by r on top of the
    // extension's r. Wrap-around spoils only the first 2r outputs, which are skipped.
    YSignalCopy(dst, work + 2 * r, n);
}
