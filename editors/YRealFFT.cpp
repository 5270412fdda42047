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

YRealFFT& YRealFFT::operator=(const YRealFFT& other)
{
    if (this == &other)
        return *this;
    normalize = other.normalize;
    gain = other.gain;
    if (other.GetSize() > 0)
        SetSize(other.GetSize());
    else
        Release();
    return *this;
}

void YRealFFT::Release()
{
    m_setup.reset();
    m_work.reset();
    m_size = 0;
    m_order = 0;
    m_inverseSize = 1.0f;
}

namespace {

// t = x w, then (y, x) = (y + t, y - t): the butterfly of decimation in time.
inline void TimeButterfly(V::F4& yr, V::F4& yi, V::F4& xr, V::F4& xi, V::F4 c, V::F4 sn)
{
    V::F4 tr = V::Sub(V::Mul(xr, c), V::Mul(xi, sn));
    V::F4 ti = V::Add(V::Mul(xr, sn), V::Mul(xi, c));
    xr = V::Sub(yr, tr);
    xi = V::Sub(yi, ti);
    yr = V::Add(yr, tr);
    yi = V::Add(yi, ti);
}

// (y, x) = (y + x, (y - x) w): the butterfly of decimation in frequency.
inline void FrequencyButterfly(V::F4& yr, V::F4& yi, V::F4& xr, V::F4& xi, V::F4 c, V::F4 sn)
{
    V::F4 dr = V::Sub(yr, xr), di = V::Sub(yi, xi);
    yr = V::Add(yr, xr);
    yi = V::Add(yi, xi);
    xr = V::Sub(V::Mul(dr, c), V::Mul(di, sn));
    xi = V::Add(V::Mul(dr, sn), V::Mul(di, c));
}

// The four points of one group at r, q (real and imaginary parts) through the two stages of
// half-width 1 and 2, whose twiddles are 1 and sign i. Decimation in time does the stage of
// width 1 first, decimation in frequency last.
template <bool InTime> void Radix4(float* r, float* q, float sign)
{
    auto twiddle = [sign](float& xr, float& xi) {  // times sign i
        float t = xr;
        xr = -sign * xi;
        xi = sign * t;
    };
    if (InTime) {
        float a0r = r[0] + r[1], a0i = q[0] + q[1], a1r = r[0] - r[1], a1i = q[0] - q[1];
        float a2r = r[2] + r[3], a2i = q[2] + q[3], a3r = r[2] - r[3], a3i = q[2] - q[3];
        twiddle(a3r, a3i);
        r[0] = a0r + a2r;
        q[0] = a0i + a2i;
        r[2] = a0r - a2r;
        q[2] = a0i - a2i;
        r[1] = a1r + a3r;
        q[1] = a1i + a3i;
        r[3] = a1r - a3r;
        q[3] = a1i - a3i;
    } else {
        float a0r = r[0] + r[2], a0i = q[0] + q[2], a2r = r[0] - r[2], a2i = q[0] - q[2];
        float a1r = r[1] + r[3], a1i = q[1] + q[3], a3r = r[1] - r[3], a3i = q[1] - q[3];
        twiddle(a3r, a3i);
        r[0] = a0r + a1r;
        q[0] = a0i + a1i;
        r[1] = a0r - a1r;
        q[1] = a0i - a1i;
        r[2] = a2r + a3r;
        q[2] = a2i + a3i;
        r[3] = a2r - a3r;
        q[3] = a2i - a3i;
    }
}

// One stage of half-width h (at least 4) over m points, its twiddles at wc, ws.
template <bool InTime>
void Stage(float* re, float* im, int m, int h, const float* wc, const float* ws, V::F4 s)
{
    for (int k = 0; k < m; k += 2 * h) {
        float* r = re + k;
        float* q = im + k;
        for (int j = 0; j < h; j += 4) {
            V::F4 r0 = V::LoadU(r + j), r1 = V::LoadU(r + j + h);
            V::F4 q0 = V::LoadU(q + j), q1 = V::LoadU(q + j + h);
            V::F4 c = V::LoadU(wc + j), sn = V::Mul(V::LoadU(ws + j), s);
            if (InTime)
                TimeButterfly(r0, q0, r1, q1, c, sn);
            else
                FrequencyButterfly(r0, q0, r1, q1, c, sn);
            V::StoreU(r + j, r0);
            V::StoreU(r + j + h, r1);
            V::StoreU(q + j, q0);
            V::StoreU(q + j + h, q1);
        }
    }
}

// The stages of half-widths h and 2h in one pass (h at least 4): half the trips through memory.
// Decimation in time does h first, decimation in frequency 2h first.
template <bool InTime>
void TwoStages(float* re, float* im, int m, int h, const float* stageCos, const float* stageSin,
               V::F4 s)
{
    const float* wc = stageCos + (h - 1);
    const float* ws = stageSin + (h - 1);
    const float* wc2 = stageCos + (2 * h - 1);
    const float* ws2 = stageSin + (2 * h - 1);
    for (int k = 0; k < m; k += 4 * h) {
        float* r = re + k;
        float* q = im + k;
        for (int j = 0; j < h; j += 4) {
            V::F4 r0 = V::LoadU(r + j), r1 = V::LoadU(r + j + h), r2 = V::LoadU(r + j + 2 * h),
                  r3 = V::LoadU(r + j + 3 * h);
            V::F4 q0 = V::LoadU(q + j), q1 = V::LoadU(q + j + h), q2 = V::LoadU(q + j + 2 * h),
                  q3 = V::LoadU(q + j + 3 * h);
            V::F4 c = V::LoadU(wc + j), sn = V::Mul(V::LoadU(ws + j), s);
            V::F4 c0 = V::LoadU(wc2 + j), s0 = V::Mul(V::LoadU(ws2 + j), s);
            V::F4 c1 = V::LoadU(wc2 + j + h), s1 = V::Mul(V::LoadU(ws2 + j + h), s);
            if (InTime) {
                TimeButterfly(r0, q0, r1, q1, c, sn);
                TimeButterfly(r2, q2, r3, q3, c, sn);
                TimeButterfly(r0, q0, r2, q2, c0, s0);
                TimeButterfly(r1, q1, r3, q3, c1, s1);
            } else {
                FrequencyButterfly(r0, q0, r2, q2, c0, s0);
                FrequencyButterfly(r1, q1, r3, q3, c1, s1);
                FrequencyButterfly(r0, q0, r1, q1, c, sn);
                FrequencyButterfly(r2, q2, r3, q3, c, sn);
            }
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

// The stage of half-width 1 alone (m = 2).
void FirstStage(float* re, float* im)
{
    float r = re[0] - re[1], q = im[0] - im[1];
    re[0] += re[1];
    im[0] += im[1];
    re[1] = r;
    im[1] = q;
}

} // namespace

// The m-point complex transform over the work buffer. The forward one decimates in frequency
// (natural order in, bit-reversed order out), the inverse one in time (bit-reversed in, natural
// out), so neither moves points into bit-reversed places: those scattered writes cost more than
// all the butterflies at these sizes.
void YRealFFT::ComplexTransform(bool inverse) const
{
    const int m = m_setup->m;
    float* re = m_work.get();
    float* im = re + m;
    const float sign = inverse ? 1.0f : -1.0f;
    const V::F4 s = V::Splat(sign);
    const float* wc = m_setup->stageCos.get();
    const float* ws = m_setup->stageSin.get();
    if (m == 2) {
        FirstStage(re, im);
        return;
    }
    if (m < 4)
        return;
    if (inverse) {
        for (int k = 0; k < m; k += 4)
            Radix4<true>(re + k, im + k, sign);
        int h = 4;
        for (; 2 * h < m; h *= 4)
            TwoStages<true>(re, im, m, h, wc, ws, s);
        if (h < m)
            Stage<true>(re, im, m, h, wc + (h - 1), ws + (h - 1), s);
    } else {
        int h = m / 2;
        for (; h >= 8; h /= 4)
            TwoStages<false>(re, im, m, h / 2, wc, ws, s);
        if (h >= 4) {
            Stage<false>(re, im, m, h, wc + (h - 1), ws + (h - 1), s);
            h /= 2;
        }
        for (int k = 0; k < m; k += 4)
            Radix4<false>(re + k, im + k, sign);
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
        re[k] = data[2 * k];
        im[k] = data[2 * k + 1];
    }
    ComplexTransform(false);
    // X[k] = E[k] + W^k O[k], with E and O the spectra of the even and odd samples; Z[k] lies
    // at the bit-reversed place of k.
    data[0] = re[0] + im[0];
    data[1] = re[0] - im[0];
    const float* c = m_setup->splitCos.get();
    const float* s = m_setup->splitSin.get();
    for (int k = 1; k < m; ++k) {
        uint32_t a = rev[k], b = rev[m - k];
        float zr = re[a], zi = im[a], yr = re[b], yi = -im[b];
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
        // Z[k] = E[k] + i O[k], twice over, which with the unscaled inverse gives size x; Z[k]
        // goes to the bit-reversed place p of k (and k is the bit-reversed place of p).
        for (int p = 0; p < m; ++p) {
            int k = int(rev[p]);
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
            re[p] = er - oi;
            im[p] = ei + or_;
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
