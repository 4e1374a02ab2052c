#pragma once
// Pictures built line by line: a source delivers frame lines as colour lines (converting,
// weaving or unpacking them on demand), a pass runs the chosen de-interlacer over them and
// hands each finished line to a target exactly once. Lines a mode does not need are never
// converted; each needed line is converted once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/ColourLines.h"
#include "codec/YuvToBgr.h"

namespace dl {

class LineSource {
  public:
    virtual ~LineSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Frame line y (0 ≤ y < height) into out (width samples of each colour).
    virtual void line(int y, ColourLine out) = 0;
};

class LineTarget {
  public:
    virtual ~LineTarget() = default;
    // The finished line y of the picture (each line exactly once, top to bottom).
    virtual void put(int y, const ColourLine& line) = 0;
};

// The frame lines of planar 4:2:0 planes; the vectorised conversion reads the rows in
// whole groups of 16 pixels (the decoders' planes are padded for it). With stackedFields
// the planes hold two fields one above the other: frame line 2i is line i of the first,
// 2i + 1 line i of the second.
class YuvFrameSource : public LineSource {
  public:
    YuvFrameSource(const YuvPlanes& planes, int width, int height, bool stackedFields,
                   const ColourLineKernels& kernels)
        : planes_(planes),
          width_(width),
          height_(height),
          stacked_(stackedFields),
          kernels_(kernels) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    void line(int y, ColourLine out) override;

  private:
    YuvPlanes planes_;
    int width_, height_;
    bool stacked_;
    const ColourLineKernels& kernels_;
};

// Frame lines read through a table of BGR24 rows (rows[y] is frame line y).
class BgrRowSource : public LineSource {
  public:
    BgrRowSource(const std::vector<const uint8_t*>& rows, int width,
                 const ColourLineKernels& kernels)
        : rows_(rows), width_(width), kernels_(kernels) {}
    int width() const override { return width_; }
    int height() const override { return static_cast<int>(rows_.size()); }
    void line(int y, ColourLine out) override { kernels_.fromBgr(rows_[size_t(y)], width_, out); }

  private:
    const std::vector<const uint8_t*>& rows_;
    int width_;
    const ColourLineKernels& kernels_;
};

// A field at twice its height: frame line 2i is field line i. Only the even lines exist;
// the line-averaging mode makes the odd ones.
class DoubledFieldSource : public LineSource {
  public:
    explicit DoubledFieldSource(LineSource& field) : field_(field) {}
    int width() const override { return field_.width(); }
    int height() const override { return 2 * field_.height(); }
    void line(int y, ColourLine out) override { field_.line(y / 2, out); }

  private:
    LineSource& field_;
};

// Packs the lines into a BGR24 picture of rowBytes per line.
class PackedBgrTarget : public LineTarget {
  public:
    PackedBgrTarget(uint8_t* picture, size_t rowBytes, int width, const ColourLineKernels& kernels)
        : picture_(picture), rowBytes_(rowBytes), width_(width), kernels_(kernels) {}
    void put(int y, const ColourLine& line) override {
        kernels_.toBgr(line, width_, picture_ + size_t(y) * rowBytes_);
    }

  private:
    uint8_t* picture_;
    size_t rowBytes_;
    int width_;
    const ColourLineKernels& kernels_;
};

// Packs the lines into 32-bit pixels (B, G, R, 255 in memory) of rowBytes per line.
class PackedBgrxTarget : public LineTarget {
  public:
    PackedBgrxTarget(uint8_t* picture, size_t rowBytes, int width)
        : picture_(picture), rowBytes_(rowBytes), width_(width) {}
    void put(int y, const ColourLine& line) override;

  private:
    uint8_t* picture_;
    size_t rowBytes_;
    int width_;
};

class LinePass {
  public:
    // Runs the de-interlacer of a mode over the source's lines into the target: 1 odd lines
    // the average of the even lines around them (the last repeats the line above), 2 every
    // line (above + 2 × line + below) / 4 (the first and last the average with their
    // neighbour), 3 comb-adaptive; any other mode passes the lines through.
    void run(int mode, LineSource& source, LineTarget& target, SimdLevel level = bestSimdLevel());

  private:
    static constexpr int kCachedLines = 8;

    // Frame line y (clamped into the picture), converted once and kept while it is near.
    const ColourLine& lineAt(int y);
    // Room for the cached lines and the result line of the given width.
    void prepare(int width);

    LineSource* source_ = nullptr;
    std::vector<uint8_t> storage_;
    std::array<ColourLine, kCachedLines> cache_{};
    std::array<int, kCachedLines> cachedLine_{};
    ColourLine result_;
};

}  // namespace dl
