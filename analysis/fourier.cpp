// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fourier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

// Fours first, the cheapest butterfly per point, then the other primes.
std::vector<std::size_t> factorsOf(std::size_t n) {
    std::vector<std::size_t> factors;
    while (n % 4 == 0 && n > 4) {
        factors.push_back(4);
        n /= 4;
    }
    for (std::size_t p = 2; n > 1;) {
        if (n % p == 0) {
            factors.push_back(p);
            n /= p;
        } else {
            p = p == 2 ? 3 : p + 2;
            if (p * p > n) {
                p = n;
            }
        }
    }
    if (factors.empty()) {
        factors.push_back(1);
    }
    return factors;
}

std::vector<Complex> unitRoots(std::size_t n, std::size_t count) {
    std::vector<Complex> roots(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double angle =
            -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        roots[k] = {std::cos(angle), std::sin(angle)};
    }
    return roots;
}

// −j·z
Complex timesMinusJ(Complex z) {
    return {z.imag(), -z.real()};
}

// The product without the checks for infinite parts that the library's
// operator makes, which cost more than the product itself; a NaN still
// comes out as NaN, which is all a missing sample needs.
Complex times(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

}  // namespace

RealFourier::RealFourier(std::size_t points)
    : points_(std::max<std::size_t>(points, 1)),
      complexPoints_(points_ % 2 == 0 ? points_ / 2 : points_) {
    factors_ = factorsOf(complexPoints_);
    twiddles_ = unitRoots(complexPoints_, complexPoints_);
    unpack_ = unitRoots(points_, bins());
    in_.resize(complexPoints_);
    work_.resize(complexPoints_);
    std::size_t widest = 1;
    for (const std::size_t p : factors_) {
        widest = std::max(widest, p);
    }
    scratch_.resize(widest);
}

void RealFourier::transform(const double* x, Complex* out) const {
    if (points_ % 2 != 0) {
        for (std::size_t n = 0; n < points_; ++n) {
            in_[n] = {x[n], 0.0};
        }
        complexTransform(in_.data(), work_.data(), points_, 1, factors_.data());
        std::copy_n(work_.begin(), bins(), out);
        return;
    }
    // Two real points in one complex one: the even samples as the real
    // parts, the odd as the imaginary; their transforms are untangled by
    // the symmetry a real signal's transform has.
    const std::size_t half = complexPoints_;
    for (std::size_t n = 0; n < half; ++n) {
        in_[n] = {x[2 * n], x[2 * n + 1]};
    }
    complexTransform(in_.data(), work_.data(), half, 1, factors_.data());
    const Complex first = work_[0];
    out[0] = {first.real() + first.imag(), 0.0};
    out[half] = {first.real() - first.imag(), 0.0};
    // In plain parts: the compiler keeps them in registers, where a complex
    // value's two parts written apart and read together stall the loads.
    for (std::size_t k = 1; k < half; ++k) {
        const double zr = work_[k].real();
        const double zi = work_[k].imag();
        const double mr = work_[half - k].real();
        const double mi = -work_[half - k].imag();
        const double evenR = 0.5 * (zr + mr);
        const double evenI = 0.5 * (zi + mi);
        // (z − mirror) / 2j
        const double oddR = 0.5 * (zi - mi);
        const double oddI = -0.5 * (zr - mr);
        const double wr = unpack_[k].real();
        const double wi = unpack_[k].imag();
        out[k] = {evenR + wr * oddR - wi * oddI, evenI + wr * oddI + wi * oddR};
    }
}

// Decimation in time: p interleaved transforms of n / p points, then joined.
void RealFourier::complexTransform(const Complex* in, Complex* out, std::size_t n,
                                   std::size_t stride, const std::size_t* factor) const {
    const std::size_t p = *factor;
    const std::size_t m = n / p;
    if (m == 1) {
        for (std::size_t q = 0; q < p; ++q) {
            out[q] = in[q * stride];
        }
    } else {
        for (std::size_t q = 0; q < p; ++q) {
            complexTransform(in + q * stride, out + q * m, m, stride * p, factor + 1);
        }
    }
    if (p > 1) {
        butterfly(out, m, p, stride);
    }
}

void RealFourier::butterfly(Complex* out, std::size_t m, std::size_t p, std::size_t stride) const {
    const Complex* w = twiddles_.data();
    const std::size_t n = complexPoints_;
    switch (p) {
        case 2:
            for (std::size_t k = 0; k < m; ++k) {
                const Complex t1 = times(out[m + k], w[k * stride]);
                out[m + k] = out[k] - t1;
                out[k] += t1;
            }
            return;
        case 3: {
            const Complex third = w[m * stride];  // e^(−j2π/3)
            for (std::size_t k = 0; k < m; ++k) {
                const Complex t0 = out[k];
                const Complex t1 = times(out[m + k], w[k * stride]);
                const Complex t2 = times(out[2 * m + k], w[2 * k * stride]);
                const Complex sum = t1 + t2;
                const Complex turned = Complex(0.0, third.imag()) * (t1 - t2);
                const Complex mid = t0 + third.real() * sum;
                out[k] = t0 + sum;
                out[m + k] = mid + turned;
                out[2 * m + k] = mid - turned;
            }
            return;
        }
        case 4:
            for (std::size_t k = 0; k < m; ++k) {
                const Complex t0 = out[k];
                const Complex t1 = times(out[m + k], w[k * stride]);
                const Complex t2 = times(out[2 * m + k], w[2 * k * stride]);
                const Complex t3 = times(out[3 * m + k], w[3 * k * stride]);
                const Complex a = t0 + t2;
                const Complex b = t0 - t2;
                const Complex c = t1 + t3;
                const Complex d = timesMinusJ(t1 - t3);
                out[k] = a + c;
                out[m + k] = b + d;
                out[2 * m + k] = a - c;
                out[3 * m + k] = b - d;
            }
            return;
        case 5: {
            // e^(−j2π/5) and e^(−j4π/5): the two roots the five outputs pair.
            const Complex w1 = w[m * stride];
            const Complex w2 = w[2 * m * stride];
            for (std::size_t k = 0; k < m; ++k) {
                const Complex t0 = out[k];
                const Complex t1 = times(out[m + k], w[k * stride]);
                const Complex t2 = times(out[2 * m + k], w[2 * k * stride]);
                const Complex t3 = times(out[3 * m + k], w[3 * k * stride]);
                const Complex t4 = times(out[4 * m + k], w[4 * k * stride]);
                const Complex s14 = t1 + t4;
                const Complex d14 = t1 - t4;
                const Complex s23 = t2 + t3;
                const Complex d23 = t2 - t3;
                const Complex a = t0 + w1.real() * s14 + w2.real() * s23;
                const Complex b = t0 + w2.real() * s14 + w1.real() * s23;
                // j·(imaginary parts)·differences
                const Complex c = Complex(0.0, 1.0) * (w1.imag() * d14 + w2.imag() * d23);
                const Complex d = Complex(0.0, 1.0) * (w2.imag() * d14 - w1.imag() * d23);
                out[k] = t0 + s14 + s23;
                out[m + k] = a + c;
                out[4 * m + k] = a - c;
                out[2 * m + k] = b + d;
                out[3 * m + k] = b - d;
            }
            return;
        }
        default:
            break;
    }
    // Any other prime, term by term; its roots are every (n / p)-th twiddle.
    Complex* t = scratch_.data();
    const std::size_t rootStep = m * stride;
    for (std::size_t k = 0; k < m; ++k) {
        for (std::size_t q = 0; q < p; ++q) {
            t[q] = times(out[q * m + k], w[(q * k * stride) % n]);
        }
        for (std::size_t r = 0; r < p; ++r) {
            Complex sum = t[0];
            std::size_t at = 0;
            for (std::size_t q = 1; q < p; ++q) {
                at += r * rootStep;
                at = at >= n ? at - n : at;
                sum += times(t[q], w[at]);
            }
            out[r * m + k] = sum;
        }
    }
}

}  // namespace trivane::analysis
