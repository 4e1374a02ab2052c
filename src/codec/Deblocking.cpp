#include "codec/Deblocking.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "codec/DeblockingKernels.h"

namespace dl {
namespace {

using deblocking::EdgeQuantisers;
using deblocking::kFlatCount;
using deblocking::kFlatDifference;
using deblocking::kReach;

constexpr int kBlockSize = 8;
// Rows of the plane turned on their side at a time: one group of the vectorised kernels.
constexpr int kBandRows = 32;

// x / 8 rounded to the nearest whole number, halves away from zero.
int roundedEighth(int x) {
    const int magnitude = (std::abs(x) + 4) >> 3;
    return x < 0 ? -magnitude : magnitude;
}

int signOf(int x) {
    return (x > 0) - (x < 0);
}

int averageUp(int a, int b) {
    return (a + b + 1) >> 1;
}

int averageDown(int a, int b) {
    return (a + b) >> 1;
}

// The low-pass filter of a flat edge, v1..v8 from the samples and their stand-ins beyond:
// taps 1 1 2 2 4 2 2 1 1 / 16, computed as a cascade of pairwise averages.
void smoothFlatEdge(int v[10], int quantiser) {
    const int p0 = std::abs(v[1] - v[0]) < quantiser ? v[0] : v[1];
    const int p9 = std::abs(v[8] - v[9]) < quantiser ? v[9] : v[8];
    auto p = [&](int m) { return m < 1 ? p0 : (m > 8 ? p9 : v[m]); };
    int smoothed[8];
    for (int n = 1; n <= 8; ++n) {
        const int outer = averageUp(averageUp(p(n - 4), p(n + 4)), averageUp(p(n - 3), p(n + 3)));
        const int inner = averageUp(averageUp(p(n - 2), p(n + 2)), averageUp(p(n - 1), p(n + 1)));
        smoothed[n - 1] = averageDown(averageUp(outer, p(n)), inner);
    }
    std::copy(smoothed, smoothed + 8, v + 1);
}

// The step across an edge elsewhere: v4 and v5 move toward each other.
void reduceStep(int v[10], int quantiser) {
    const int across = roundedEighth(2 * (v[3] - v[6]) - 5 * (v[4] - v[5]));
    if (std::abs(across) >= quantiser) return;
    const int before = roundedEighth(2 * (v[1] - v[4]) - 5 * (v[2] - v[3]));
    const int after = roundedEighth(2 * (v[5] - v[8]) - 5 * (v[6] - v[7]));
    const int kept =
        signOf(across) * std::min({std::abs(across), std::abs(before), std::abs(after)});
    const int limit = (v[4] - v[5]) / 2;
    const int shift =
        std::clamp(roundedEighth(5 * (kept - across)), std::min(0, limit), std::max(0, limit));
    v[4] -= shift;
    v[5] += shift;
}

void filterEdge(int v[10], int quantiser) {
    int flat = 0;
    for (int i = 0; i < 9; ++i)
        flat += std::abs(v[i] - v[i + 1]) <= kFlatDifference;
    if (flat < kFlatCount) {
        reduceStep(v, quantiser);
        return;
    }
    const auto [low, high] = std::minmax_element(v + 1, v + 9);
    if (*high - *low < 2 * quantiser) smoothFlatEdge(v, quantiser);
}

// Filters the edge between rows y − 1 and y over the columns [0, width).
void filterRowEdgePortable(uint8_t* data, int stride, int width, int y,
                           const EdgeQuantisers& quantisers) {
    uint8_t* top = data + static_cast<ptrdiff_t>(y - kReach) * stride;
    for (int x = 0; x < width; ++x) {
        int v[10];
        for (int i = 0; i < 10; ++i)
            v[i] = top[i * stride + x];
        filterEdge(v, quantisers.at(x));
        for (int i = 1; i <= 8; ++i)
            top[i * stride + x] = static_cast<uint8_t>(v[i]);
    }
}

void transposePortable(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride,
                       int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            target[static_cast<ptrdiff_t>(x) * targetStride + y] =
                source[static_cast<ptrdiff_t>(y) * sourceStride + x];
}

void transpose(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride,
               int width, int height, SimdLevel level) {
#if DL_HAVE_AVX2_KERNELS
    if (level == SimdLevel::Avx2) {
        deblocking::transposeBlocks(source, sourceStride, target, targetStride, width, height);
        return;
    }
#endif
    (void)level;
    transposePortable(source, sourceStride, target, targetStride, width, height);
}

void filterRowEdge(uint8_t* data, int stride, int width, int y, const EdgeQuantisers& quantisers,
                   SimdLevel level) {
#if DL_HAVE_AVX2_KERNELS
    if (level == SimdLevel::Avx2) {
        deblocking::filterRowEdgeAvx2(data, stride, width, y, quantisers);
        return;
    }
#endif
    (void)level;
    filterRowEdgePortable(data, stride, width, y, quantisers);
}

}  // namespace

void Deblocker::run(const Plane& luma, const Plane& cb, const Plane& cr,
                    const QuantiserTable& quantisers, bool stackedFields, SimdLevel level) {
    const bool complete =
        quantisers.columns > 0 && quantisers.rows > 0 &&
        quantisers.values.size() == size_t(quantisers.columns) * size_t(quantisers.rows);
    if (!complete) return;
    filterPlane(luma, 4, quantisers, stackedFields, level);
    filterPlane(cb, 3, quantisers, stackedFields, level);
    filterPlane(cr, 3, quantisers, stackedFields, level);
}

void Deblocker::filterPlane(const Plane& plane, int macroblockShift,
                            const QuantiserTable& quantisers, bool stackedFields, SimdLevel level) {
    if (plane.width < 2 * kBlockSize || plane.height < 2 * kBlockSize) return;
    const uint8_t* table = quantisers.values.data();
    // The quantisers along a vertical edge at a column, for the rows of the band from top.
    auto verticalEdgeQuantisers = [&](int edge, int top) {
        const int firstRow = std::min(top >> macroblockShift, quantisers.rows - 1);
        const int column = std::min(edge >> macroblockShift, quantisers.columns - 1);
        return EdgeQuantisers{table + firstRow * quantisers.columns + column, quantisers.columns,
                              macroblockShift, quantisers.rows - firstRow};
    };
    // The quantisers along a horizontal edge at a row.
    auto horizontalEdgeQuantisers = [&](int edge) {
        const int row = std::min(edge >> macroblockShift, quantisers.rows - 1);
        return EdgeQuantisers{table + row * quantisers.columns, 1, macroblockShift,
                              quantisers.columns};
    };

    // The horizontal edges, within each field, top to bottom.
    horizontalEdges_.clear();
    const int fieldHeight = stackedFields ? plane.height / 2 : plane.height;
    for (int top = 0; top + fieldHeight <= plane.height; top += fieldHeight)
        for (int edge = top + kBlockSize; edge + kReach <= top + fieldHeight; edge += kBlockSize)
            horizontalEdges_.push_back(edge);

    // Band by band of rows: the band is turned on its side so that its vertical edges are
    // filtered as rows, and turned back; then every horizontal edge whose rows are all done
    // follows while the band is still in the cache. Vertical edges never reach across rows,
    // so this filters exactly as all vertical edges first, then all horizontal ones.
    const size_t bandBytes = size_t(kBandRows) * size_t(roundUpTo16(plane.width));
    if (band_.size() < bandBytes) band_.resize(bandBytes);
    size_t nextHorizontal = 0;
    for (int top = 0; top < plane.height; top += kBandRows) {
        const int rows = std::min(kBandRows, plane.height - top);
        uint8_t* bandTop = plane.data + static_cast<ptrdiff_t>(top) * plane.stride;
        transpose(bandTop, plane.stride, band_.data(), kBandRows, plane.width, rows, level);
        for (int edge = kBlockSize; edge + kReach <= plane.width; edge += kBlockSize)
            filterRowEdge(band_.data(), kBandRows, kBandRows, edge,
                          verticalEdgeQuantisers(edge, top), level);
        transpose(band_.data(), kBandRows, bandTop, plane.stride, rows, plane.width, level);
        for (; nextHorizontal < horizontalEdges_.size() &&
               horizontalEdges_[nextHorizontal] + kReach <= top + rows;
             ++nextHorizontal) {
            const int edge = horizontalEdges_[nextHorizontal];
            filterRowEdge(plane.data, plane.stride, plane.width, edge,
                          horizontalEdgeQuantisers(edge), level);
        }
    }
}

}  // namespace dl
