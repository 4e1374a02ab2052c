#pragma once
// What each cell of the 2 x 2 grid shows: one of the three cameras or the information text,
// each exactly once. The window arranges its panes by it, the viewer settings keep it, and
// the MP4 export can compose its picture the same way.
//
//   CameraGrid grid;                        // front, interior / rear, information
//   grid.swap(kGridRear, kGridFront);       // rear, interior / front, information
//   grid.text();                            // "3,2,1,info"
//   CameraGrid::parse("info,1,2,3");

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dl {

// The contents of a cell: cameras 0..2 (front, interior, rear) and the information text.
inline constexpr int kGridFront = 0;
inline constexpr int kGridInterior = 1;
inline constexpr int kGridRear = 2;
inline constexpr int kGridInfo = 3;
inline constexpr int kGridCells = 4;

class CameraGrid {
  public:
    // The standard arrangement: front, interior / rear, information.
    CameraGrid() = default;

    // What cell 0..3 shows (0 top left, 1 top right, 2 bottom left, 3 bottom right).
    int contentOf(int cell) const { return cells_.at(cell); }
    // The cell that shows a content.
    int cellOf(int content) const;
    // The two contents trade cells.
    void swap(int contentA, int contentB);
    // Puts a content into a cell; what was there goes to the content's old cell.
    void place(int content, int cell) { swap(content, contentOf(cell)); }
    bool isStandard() const { return *this == CameraGrid(); }

    // Camera numbers 1..3 and "info" in cell order, comma-separated: "1,2,3,info".
    std::string text() const;
    // The cells from such a text (spaces allowed, "i" for "info"); none unless every
    // content is named exactly once.
    static std::optional<CameraGrid> parse(std::string_view text);

    friend bool operator==(const CameraGrid&, const CameraGrid&) = default;

  private:
    std::array<int, kGridCells> cells_{kGridFront, kGridInterior, kGridRear, kGridInfo};
};

}  // namespace dl
