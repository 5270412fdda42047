#pragma once
// YRealFFT: a real FFT of a power-of-two size, set up once and kept between calls. The spectrum
// is packed as R0, R(N/2), R1, I1, R2, I2, ..., R(N/2-1), I(N/2-1); neither direction
// normalises, so forward then inverse gives N times the input (InverseTransform scales).
#include <cstdint>
#include <memory>

class YRealFFT {
public:
    YRealFFT();
    ~YRealFFT();
    YRealFFT(const YRealFFT&) = delete;
    // Takes the other's flags, gain and size; the set-up of that size is made anew.
    YRealFFT& operator=(const YRealFFT& other);

    // Sets up n points (a power of two from 1 up); nothing when n is the current size.
    // Throws "Invalid FFT size." (code 0) for any other n.
    void SetSize(int n);
    // In place: size real samples into their packed spectrum.
    void ForwardTransform(float* data) const;
    // In place: a packed spectrum into size samples, multiplied by gain, and by 1/size when the
    // normalise flag is set (skipped when that factor is 1).
    void InverseTransform(float* data) const;
    // Frees the set-up and the work buffer; the size returns to 0.
    void Release();

    int GetSize() const noexcept { return m_size; }
    int GetOrder() const noexcept { return m_order; }

    bool normalize = false;
    float gain = 1.0f;

private:
    struct Setup;

    void ComplexTransform(bool inverse) const;

    int32_t m_size = 0;
    float m_inverseSize = 1.0f;
    int32_t m_order = 0;
    std::unique_ptr<Setup> m_setup;
    std::unique_ptr<float[]> m_work;  // the half-size complex transform, real and imaginary parts apart
};
