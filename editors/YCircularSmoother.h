#pragma once
// YCircularSmoother: a Gaussian low-pass filter over one period of a periodic signal. Narrow
// kernels convolve directly; wider ones (radius above 30) multiply spectra.
#include "editors/YRealFFT.h"

#include <cstdint>
#include <vector>

class YCircularSmoother {
public:
    YCircularSmoother();
    YCircularSmoother(const YCircularSmoother&) = delete;
    // Takes the other's kernel, work buffer and cached spectrum; the transform is set up anew
    // for the other's size.
    YCircularSmoother& operator=(const YCircularSmoother& other);

    // Radius ceil(w), taps exp(-(2k/w)^2) normalised to sum 1. A width that is not positive
    // or not finite acts as 0.001 (radius 1, the identity); widths above kMaxRadius act as it.
    void SetWidth(double w);
    // Readies the buffers (and on the FFT path the kernel spectrum) for n samples; returns the
    // work length: n + 2 radius, rounded up to a power of two on the FFT path.
    int PrepareSize(int n, bool fft);
    // dst[i] = sum of kernel[j] src[(i + j - radius) mod n]; dst may be src. Nothing for n < 1.
    void Apply(float* dst, const float* src, int n, bool allowFFT);

    int GetRadius() const noexcept { return m_radius; }
    // The 2 radius + 1 taps.
    const float* GetKernel() const noexcept { return m_kernel.data(); }
    double GetKernelSum() const noexcept { return m_kernelSum; }
    int GetTransformSize() const noexcept { return m_transformSize; }

    // Above this radius Apply goes through the FFT.
    static constexpr int kDirectRadiusLimit = 30;
    static constexpr int kMaxRadius = 1 << 20;

private:
    static void Grow(std::vector<float>& array, size_t count);

    int32_t m_radius = 0;
    std::vector<float> m_kernel;
    std::vector<float> m_work;
    int32_t m_transformSize = 0;
    YRealFFT m_fft;
    std::vector<float> m_kernelSpectrum;
    double m_kernelSum = 0.0;
};
