/*
 * Composes a planar 4:2:0 frame in place from several kinds of source: black fill, decoded camera
 * planes, converted BGR pictures and a premultiplied ARGB overlay. Every writer works in 2×2
 * blocks, with each chroma sample covering two luma rows and two luma columns, so all rectangle
 * positions and sizes are halved for the U and V planes. Decoded planes go through RowOrder, which
 * maps each shown row to a source row (woven, doubled or straight), and then through writeRows,
 * which copies each row or blends it with its neighbours. The overlay is blended last over
 * whatever is already in the frame.
 */
#include "export/YuvCanvas.h"

#include <cstring>
#include <vector>

#include "codec/DecodedPicture.h"

namespace dl {

namespace {

// Limited-range black luma; 128 is zero colour difference in both chroma planes.
constexpr uint8_t kBlackY = 16;
constexpr uint8_t kNeutralChroma = 128;

// Limited-range BT.601 luma with 8-bit fixed-point weights: white (255,255,255) gives
// (220·255+128)>>8 = 219, plus 16 = 235; black gives 16.
uint8_t lumaOf(int r, int g, int b) {
    return uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// Chroma of the sums of four pixels' components.
uint8_t blueDifferenceOf4(int r, int g, int b) {
    // The divisor is 1024 = 256 × 4, so the sum of four pixels comes out as their average: four
    // white pixels sum to 1020 each, the weights cancel (−38−74+112 = 0) and the result is 128.
    return uint8_t(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
}
uint8_t redDifferenceOf4(int r, int g, int b) {
    return uint8_t(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
}

// Keeps blended sums, which can round past the byte range, inside 0..255.
uint8_t clampByte(int value) {
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Two premultiplied pixels that leave the picture as it is.
bool transparentPair(const uint8_t* pixels) {
    // memcpy reads the eight bytes (B, G, R, A of two pixels) without needing 8-byte alignment; a
    // zero result means every byte is zero.
    uint64_t both;
    std::memcpy(&both, pixels, sizeof both);
    return both == 0;
}

uint8_t* planeRow(uint8_t* plane, int stride, int row) {
    // The product is taken in ptrdiff_t, so stride × row cannot overflow int on tall frames.
    return plane + ptrdiff_t(stride) * row;
}

// Source rows of a plane in the order they are shown.
class RowOrder {
  public:
    // Only sizes the table, leaving every entry null; woven, doubled or straight must fill it
    // before operator[] is used.
    RowOrder(const uint8_t* plane, int stride, int rows) : plane_(plane), stride_(stride) {
        order_.resize(size_t(rows));
    }
    // Two stacked fields: shown row r is row r / 2 of the top half (even r) or of the bottom.
    void woven() {
        // With 6 rows half is 3, so shown rows 0..5 come from source rows 0, 3, 1, 4, 2, 5; with
        // an odd count half rounds down.
        int half = int(order_.size()) / 2;
        for (size_t r = 0; r < order_.size(); ++r)
            order_[r] = plane_ + ptrdiff_t(stride_) * (int(r) / 2 + (r % 2 ? half : 0));
    }
    // A single field: every row shown twice.
    void doubled() {
        // Shown rows 0..5 come from source rows 0, 0, 1, 1, 2, 2, so the source needs only rows /
        // 2 rows, rounded up.
        for (size_t r = 0; r < order_.size(); ++r)
            order_[r] = plane_ + ptrdiff_t(stride_) * (int(r) / 2);
    }
    void straight() {
        for (size_t r = 0; r < order_.size(); ++r)
            order_[r] = plane_ + ptrdiff_t(stride_) * int(r);
    }
    const uint8_t* operator[](int r) const { return order_[size_t(r)]; }
    int size() const { return int(order_.size()); }

  private:
    const uint8_t* plane_;
    int stride_;
    std::vector<const uint8_t*> order_;
};

// Rounded mean of two rows, used for the first and last rows, which have only one neighbour.
void averageRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = uint8_t((a[x] + b[x] + 1) >> 1);
}

// Weights 1-2-1 with +2 for rounding; three rows of 100, 200, 100 give (100+400+100+2)>>2 = 150.
void blendRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* out,
              int width) {
    for (int x = 0; x < width; ++x)
        out[x] = uint8_t((above[x] + 2 * row[x] + below[x] + 2) >> 2);
}

// The rows into target (stride apart), each blended with its neighbours, or copied.
void writeRows(const RowOrder& rows, int width, bool blend, uint8_t* target, int stride) {
    int count = rows.size();
    // Copies when not blending, or when there is only one row to blend; with zero rows nothing is
    // written.
    if (!blend || count < 2) {
        for (int r = 0; r < count; ++r)
            std::memcpy(planeRow(target, stride, r), rows[r], size_t(width));
        return;
    }
    // Every blend reads source rows and writes only to target, so rows already written never feed
    // a later row.
    averageRow(rows[0], rows[1], target, width);
    for (int r = 1; r + 1 < count; ++r)
        blendRow(rows[r - 1], rows[r], rows[r + 1], planeRow(target, stride, r), width);
    averageRow(rows[count - 1], rows[count - 2], planeRow(target, stride, count - 1), width);
}

}  // namespace

// Luma covers the whole rectangle; the chroma rows and columns are halved, which relies on rect
// having even position and size.
void fillBlack(YuvFrame& frame, const CanvasRect& rect) {
    for (int y = 0; y < rect.height; ++y)
        std::memset(planeRow(frame.y, frame.yStride, rect.y + y) + rect.x, kBlackY,
                    size_t(rect.width));
    for (int y = 0; y < rect.height / 2; ++y) {
        int row = rect.y / 2 + y;
        std::memset(planeRow(frame.u, frame.uvStride, row) + rect.x / 2, kNeutralChroma,
                    size_t(rect.width / 2));
        std::memset(planeRow(frame.v, frame.uvStride, row) + rect.x / 2, kNeutralChroma,
                    size_t(rect.width / 2));
    }
}

void placeDecodedPlanes(const YuvPlanes& planes, int width, int storedHeight, bool blendFields,
                        YuvFrame& frame, const CanvasRect& rect) {
    // Example: 720 × 240 stored is not stacked, and 480 < 720, so it is doubled to 480 shown rows;
    // 720 × 576 is stacked, so its rows are woven.
    bool stacked = storedHeight >= kFieldStackedMinHeight;
    bool doubled = !stacked && 2 * storedHeight < width;
    int shownRows = doubled ? 2 * storedHeight : storedHeight;
    struct Plane {
        const uint8_t* source;
        int stride;
        uint8_t* target;
        int targetStride;
        int width;
        int rows;  // shown
    };
    // The chroma targets start at half of rect's position, and each chroma plane shows half the
    // luma width and half the shown rows; doubling and weaving then apply to chroma rows in the
    // same way.
    const Plane all[] = {
        {planes.y, planes.yStride, planeRow(frame.y, frame.yStride, rect.y) + rect.x, frame.yStride,
         width, shownRows},
        {planes.u, planes.uvStride, planeRow(frame.u, frame.uvStride, rect.y / 2) + rect.x / 2,
         frame.uvStride, width / 2, shownRows / 2},
        {planes.v, planes.uvStride, planeRow(frame.v, frame.uvStride, rect.y / 2) + rect.x / 2,
         frame.uvStride, width / 2, shownRows / 2}};
    for (const Plane& plane : all) {
        RowOrder rows(plane.source, plane.stride, plane.rows);
        if (stacked)
            rows.woven();
        else if (doubled)
            rows.doubled();
        else
            rows.straight();
        // Blending happens only for woven fields; doubled and straight pictures are copied row for
        // row.
        writeRows(rows, plane.width, stacked && blendFields, plane.target, plane.targetStride);
    }
}

void placeBgr(const uint8_t* bgr, size_t rowBytes, YuvFrame& frame, const CanvasRect& rect) {
    // Works two rows per pass because one chroma row covers two luma rows; a final odd row would
    // be left unwritten.
    for (int y = 0; y + 1 < rect.height; y += 2) {
        const uint8_t* top = bgr + rowBytes * size_t(y);
        const uint8_t* bottom = top + rowBytes;
        uint8_t* yTop = planeRow(frame.y, frame.yStride, rect.y + y) + rect.x;
        uint8_t* yBottom = yTop + frame.yStride;
        for (int x = 0; x < rect.width; ++x) {
            // Each pixel takes three bytes in B, G, R order, so the red byte is at 3x + 2.
            yTop[x] = lumaOf(top[3 * x + 2], top[3 * x + 1], top[3 * x]);
            yBottom[x] = lumaOf(bottom[3 * x + 2], bottom[3 * x + 1], bottom[3 * x]);
        }
        int chromaRow = (rect.y + y) / 2;
        uint8_t* u = planeRow(frame.u, frame.uvStride, chromaRow) + rect.x / 2;
        uint8_t* v = planeRow(frame.v, frame.uvStride, chromaRow) + rect.x / 2;
        for (int x = 0; x < rect.width / 2; ++x) {
            const uint8_t* a = top + 6 * x;
            const uint8_t* c = bottom + 6 * x;
            // Sums the 2×2 block (two pixels of the top row, two of the bottom) for the four-pixel
            // chroma functions.
            int b = a[0] + a[3] + c[0] + c[3];
            int g = a[1] + a[4] + c[1] + c[4];
            int r = a[2] + a[5] + c[2] + c[5];
            u[x] = blueDifferenceOf4(r, g, b);
            v[x] = redDifferenceOf4(r, g, b);
        }
    }
}

void blendPremultiplied(const uint8_t* argb, size_t rowBytes, YuvFrame& frame,
                        const CanvasRect& rect) {
    // Same 2×2 walk as placeBgr, with four-byte B, G, R, A pixels.
    for (int y = 0; y + 1 < rect.height; y += 2) {
        const uint8_t* rows[2] = {argb + rowBytes * size_t(y), argb + rowBytes * size_t(y + 1)};
        uint8_t* luma[2] = {planeRow(frame.y, frame.yStride, rect.y + y) + rect.x,
                            planeRow(frame.y, frame.yStride, rect.y + y + 1) + rect.x};
        int chromaRow = (rect.y + y) / 2;
        uint8_t* u = planeRow(frame.u, frame.uvStride, chromaRow) + rect.x / 2;
        uint8_t* v = planeRow(frame.v, frame.uvStride, chromaRow) + rect.x / 2;
        for (int x = 0; x < rect.width; x += 2) {
            // A block whose eight bytes are all zero leaves Y, U and V as they were.
            if (transparentPair(rows[0] + 4 * x) && transparentPair(rows[1] + 4 * x)) continue;
            int alphaSum = 0, r = 0, g = 0, b = 0;
            for (int row = 0; row < 2; ++row)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = rows[row] + 4 * (x + dx);
                    int alpha = p[3];
                    if (alpha == 0) continue;
                    uint8_t& target = luma[row][x + dx];
                    // The colour is already scaled by alpha, so only the +16 offset is scaled
                    // here: an opaque pixel (alpha 255) adds 16 and keeps 0 of the old luma, which
                    // gives the same value lumaOf gives for its colour.
                    int contribution = ((66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8) +
                                       (16 * alpha + 127) / 255;
                    target = clampByte((target * (255 - alpha) + 127) / 255 + contribution);
                    alphaSum += alpha;
                    r += p[2];
                    g += p[1];
                    b += p[0];
                }
            // The 2×2 block's chroma gets its new value only when at least one of its four pixels
            // has some alpha.
            if (alphaSum == 0) continue;
            // alphaSum runs up to 4 × 255 = 1020. With four opaque pixels keep is 0 and the old
            // chroma is replaced. With two opaque and two clear pixels, alphaSum is 510, half of
            // the old value is kept, and the 128 offset adds (128·510+510)/1020 = 64.
            int keep = 1020 - alphaSum;
            int blue = ((-38 * r - 74 * g + 112 * b + 512) >> 10) + (128 * alphaSum + 510) / 1020;
            int red = ((112 * r - 94 * g - 18 * b + 512) >> 10) + (128 * alphaSum + 510) / 1020;
            u[x / 2] = clampByte((u[x / 2] * keep + 510) / 1020 + blue);
            v[x / 2] = clampByte((v[x / 2] * keep + 510) / 1020 + red);
        }
    }
}

}  // namespace dl
