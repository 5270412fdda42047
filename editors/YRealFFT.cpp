#include "editors/YRealFFT.h"

#include "core/YException.h"
#include "editors/YFloat4.h"
#include "editors/YVectorOps.h"

#include <cmath>
#include <numbers>

namespace V = YFloat4;

// Tables of the half-size complex transform (m = size / 2 points) and of the real split.
struct YRealFFT::Setup {
    int m = 0;
    std::unique_ptr<uint32_t[]> bitReversed;  // m entries
    // The twiddles of every stage, stage by stage (half-width h = 1, 2, 4, ...: h values each).
    std::unique_ptr<float[]> stageCos, stageSin;
    // cos and sin of 2 pi k / size, k = 0 .. m - 1, for the split.
    std::unique_ptr<float[]> splitCos, splitSin;

    explicit Setup(int order)
    {
        m = order > 0 ? 1 << (order - 1) : 0;
        bitReversed = std::make_unique<uint32_t[]>(size_t(m > 0 ? m : 1));
        int bits = order - 1;
        for (int k = 0; k < m; ++k) {
            uint32_t r = 0;
            for (int b = 0; b < bits; ++b)
                r |= uint32_t((k >> b) & 1) << (bits - 1 - b);
            bitReversed[size_t(k)] = r;
        }
        size_t stages = size_t(m > 1 ? m - 1 : 1);
        stageCos = std::make_unique<float[]>(stages);
        stageSin = std::make_unique<float[]>(stages);
        size_t at = 0;
        for (int h = 1; h < m; h *= 2)
            for (int j = 0; j < h; ++j, ++at) {
                double angle = std::numbers::pi * j / h;
                stageCos[at] = float(std::cos(angle));
                stageSin[at] = float(std::sin(angle));
            }
        splitCos = std::make_unique<float[]>(size_t(m > 0 ? m : 1));
        splitSin = std::make_unique<float[]>(size_t(m > 0 ? m : 1));
        for (int k = 0; k < m; ++k) {
            double angle = std::numbers::pi * k / m;
            splitCos[size_t(k)] = float(std::cos(angle));
            splitSin[size_t(k)] = float(std::sin(angle));
        }
    }
};

YRealFFT::YRealFFT() = default;

YRealFFT::~YRealFFT() = default;

void YRealFFT::SetSize(int n)
{
    if (n == m_size)
        return;
    if (n < 1 || (n & (n - 1)) != 0)
        throw YException("Invalid FFT size.");
    Release();
    int order = 0;
    for (int k = n; k > 1; k /= 2)
        ++order;
    m_setup = std::make_unique<Setup>(order);
    m_work = std::make_unique<float[]>(size_t(n));
    m_order = order;
    m_size = n;
    m_inverseSize = float(1.0 / n);
}

void YRealFFT::Release()
{
    m_setup.reset();
    m_work.reset();
    m_size = 0;
    m_order = 0;
    m_inverseSize = 1.0f;
}

// Radix-2 butterflies over the work buffer (already in bit-reversed order); the inverse turns
// the twiddles the other way.
void YRealFFT::ComplexTransform(bool inverse) const
{
    const int m = m_setup->m;
    float* re = m_work.get();
    float* im = re + m;
    const float sign = inverse ? 1.0f : -1.0f;
    const float* wc = m_setup->stageCos.get();
    const float* ws = m_setup->stageSin.get();
    int h = 1;
    if (m >= 4) {
        // The first two stages at once: their twiddles are 1 and -i (i for the inverse).
        for (int k = 0; k < m; k += 4) {
            float* r = re + k;
            float* q = im + k;
            float a0r = r[0] + r[1], a0i = q[0] + q[1], a1r = r[0] - r[1], a1i = q[0] - q[1];
            float a2r = r[2] + r[3], a2i = q[2] + q[3], a3r = r[2] - r[3], a3i = q[2] - q[3];
            // w a3 with w = -i forward, i inverse
            float tr = inverse ? -a3i : a3i, ti = inverse ? a3r : -a3r;
            r[0] = a0r + a2r;
            q[0] = a0i + a2i;
            r[2] = a0r - a2r;
            q[2] = a0i - a2i;
            r[1] = a1r + tr;
            q[1] = a1i + ti;
            r[3] = a1r - tr;
            q[3] = a1i - ti;
        }
        wc += 3;
        ws += 3;
        h = 4;
    }
    // Two stages per pass from here on while two remain: half the trips through memory.
    const V::F4 s = V::Splat(sign);
    auto butterfly = [](V::F4& yr, V::F4& yi, V::F4& xr, V::F4& xi, V::F4 c, V::F4 sn) {
        V::F4 tr = V::Sub(V::Mul(xr, c), V::Mul(xi, sn));
        V::F4 ti = V::Add(V::Mul(xr, sn), V::Mul(xi, c));
        xr = V::Sub(yr, tr);
        xi = V::Sub(yi, ti);
        yr = V::Add(yr, tr);
        yi = V::Add(yi, ti);
    };
    for (; h >= 4 && 2 * h < m; wc += 3 * h, ws += 3 * h, h *= 4) {
        const float* wc2 = wc + h;
        const float* ws2 = ws + h;
        for (int k = 0; k < m; k += 4 * h) {
            float* r = re + k;
            float* q = im + k;
            for (int j = 0; j < h; j += 4) {
                V::F4 r0 = V::LoadU(r + j), r1 = V::LoadU(r + j + h), r2 = V::LoadU(r + j + 2 * h),
                      r3 = V::LoadU(r + j + 3 * h);
                V::F4 q0 = V::LoadU(q + j), q1 = V::LoadU(q + j + h), q2 = V::LoadU(q + j + 2 * h),
                      q3 = V::LoadU(q + j + 3 * h);
                V::F4 c = V::LoadU(wc + j), sn = V::Mul(V::LoadU(ws + j), s);
                butterfly(r0, q0, r1, q1, c, sn);
                butterfly(r2, q2, r3, q3, c, sn);
                V::F4 c0 = V::LoadU(wc2 + j), s0 = V::Mul(V::LoadU(ws2 + j), s);
                V::F4 c1 = V::LoadU(wc2 + j + h), s1 = V::Mul(V::LoadU(ws2 + j + h), s);
                butterfly(r0, q0, r2, q2, c0, s0);
                butterfly(r1, q1, r3, q3, c1, s1);
                V::StoreU(r + j, r0);
                V::StoreU(r + j + h, r1);
                V::StoreU(r + j + 2 * h, r2);
                V::StoreU(r + j + 3 * h, r3);
                V::StoreU(q + j, q0);
                V::StoreU(q + j + h, q1);
                V::StoreU(q + j + 2 * h, q2);
                V::StoreU(q + j + 3 * h, q3);
            }
        }
    }
    for (; h < m; wc += h, ws += h, h *= 2) {
        for (int k = 0; k < m; k += 2 * h) {
            float* ar = re + k;
            float* ai = im + k;
            float* br = ar + h;
            float* bi = ai + h;
            if (h >= 4) {
                for (int j = 0; j < h; j += 4) {
                    V::F4 c = V::LoadU(wc + j), sn = V::Mul(V::LoadU(ws + j), s);
                    V::F4 xr = V::LoadU(br + j), xi = V::LoadU(bi + j);
                    V::F4 tr = V::Sub(V::Mul(xr, c), V::Mul(xi, sn));
                    V::F4 ti = V::Add(V::Mul(xr, sn), V::Mul(xi, c));
                    V::F4 yr = V::LoadU(ar + j), yi = V::LoadU(ai + j);
                    V::StoreU(br + j, V::Sub(yr, tr));
                    V::StoreU(bi + j, V::Sub(yi, ti));
                    V::StoreU(ar + j, V::Add(yr, tr));
                    V::StoreU(ai + j, V::Add(yi, ti));
                }
            } else {
                for (int j = 0; j < h; ++j) {
                    float c = wc[j], sn = sign * ws[j];
                    float tr = br[j] * c - bi[j] * sn;
                    float ti = br[j] * sn + bi[j] * c;
                    br[j] = ar[j] - tr;
                    bi[j] = ai[j] - ti;
                    ar[j] += tr;
                    ai[j] += ti;
                }
            }
        }
    }
}

void YRealFFT::ForwardTransform(float* data) const
{
    if (!m_setup || m_setup->m == 0)
        return;
    const int m = m_setup->m;
    float* re = m_work.get();
    float* im = re + m;
    const uint32_t* rev = m_setup->bitReversed.get();
    // The even samples as real parts, the odd ones as imaginary parts of m complex points.
    for (int k = 0; k < m; ++k) {
        re[rev[k]] = data[2 * k];
        im[rev[k]] = data[2 * k + 1];
    }
    ComplexTransform(false);
    // X[k] = E[k] + W^k O[k], with E and O the spectra of the even and odd samples.
    data[0] = re[0] + im[0];
    data[1] = re[0] - im[0];
    const float* c = m_setup->splitCos.get();
    const float* s = m_setup->splitSin.get();
    for (int k = 1; k < m; ++k) {
        float zr = re[k], zi = im[k], yr = re[m - k], yi = -im[m - k];
        float er = 0.5f * (zr + yr), ei = 0.5f * (zi + yi);
        // O = (Z - conj Z') / 2i
        float or_ = 0.5f * (zi - yi), oi = -0.5f * (zr - yr);
        // W^k = cos - i sin
        data[2 * k] = er + (or_ * c[k] + oi * s[k]);
        data[2 * k + 1] = ei + (oi * c[k] - or_ * s[k]);
    }
}

void YRealFFT::InverseTransform(float* data) const
{
    if (m_setup && m_setup->m > 0) {
        const int m = m_setup->m;
        float* re = m_work.get();
        float* im = re + m;
        const uint32_t* rev = m_setup->bitReversed.get();
        const float* c = m_setup->splitCos.get();
        const float* s = m_setup->splitSin.get();
        // Z[k] = E[k] + i O[k], twice over, which with the unscaled inverse gives size x.
        for (int k = 0; k < m; ++k) {
            float xr, xi, yr, yi;
            if (k == 0) {
                xr = data[0];
                xi = 0.0f;
                yr = data[1];
                yi = 0.0f;
            } else {
                xr = data[2 * k];
                xi = data[2 * k + 1];
                yr = data[2 * (m - k)];
                yi = -data[2 * (m - k) + 1];
            }
            float er = xr + yr, ei = xi + yi;
            float dr = xr - yr, di = xi - yi;
            // O = (X - conj X') W^-k, W^-k = cos + i sin
            float or_ = dr * c[k] - di * s[k];
            float oi = dr * s[k] + di * c[k];
            re[rev[k]] = er - oi;
            im[rev[k]] = ei + or_;
        }
        ComplexTransform(true);
        for (int k = 0; k < m; ++k) {
            data[2 * k] = re[k];
            data[2 * k + 1] = im[k];
        }
    }
    double factor = gain;
    if (normalize)
        factor *= m_inverseSize;
    if (std::fabs(factor - 1.0) >= 1e-20)
        YVectorScale(data, m_size, float(factor));
}
