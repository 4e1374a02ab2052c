/*
 * Maps contents to grid cells through a four-slot array, each slot holding a content 0..3, and
 * converts it to and from comma-separated text. parse fills cells in order from the words and
 * rejects unknown words, repeats and any count other than four. swap and cellOf work on the array
 * by searching it for contents.
 */
#include "app/CameraGrid.h"

#include <algorithm>
#include <cctype>

namespace dl {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The content a word names: "1".."3" a camera, "info" or "i" the information text.
std::optional<int> contentOfWord(std::string_view word) {
    // A single digit 1..3 becomes camera content 0..2; for example "3" gives 2, the rear camera.
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '3') return word[0] - '1';
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The word is lower-cased first, so "Info" and "I" also match.
    if (lower == "info" || lower == "i") return kGridInfo;
    return std::nullopt;
}

}  // namespace

int CameraGrid::cellOf(int content) const {
    auto found = std::find(cells_.begin(), cells_.end(), content);
    return found == cells_.end() ? -1 : int(found - cells_.begin());
}

void CameraGrid::swap(int contentA, int contentB) {
    const int cellA = cellOf(contentA), cellB = cellOf(contentB);
    // A content that is not in the grid, such as 7, leaves the grid unchanged.
    if (cellA < 0 || cellB < 0) return;
    std::swap(cells_[cellA], cells_[cellB]);
}

std::string CameraGrid::text() const {
    std::string text;
    for (int cell = 0; cell < kGridCells; ++cell) {
        if (cell) text += ',';
        // Cameras are printed as their content plus one, so the default grid gives "1,2,3,info".
        text += cells_[cell] == kGridInfo ? std::string("info") : std::to_string(cells_[cell] + 1);
    }
    return text;
}

std::optional<CameraGrid> CameraGrid::parse(std::string_view text) {
    CameraGrid grid;
    std::array<bool, kGridCells> named{};
    int cell = 0;
    for (;;) {
        const size_t comma = text.find(',');
        const auto content = contentOfWord(trimmed(text.substr(0, comma)));
        // Rejects an unknown word, a fifth word, or a content named twice. cell is checked before
        // the write below, so cells_ is never written past its end.
        if (!content || cell >= kGridCells || named[*content]) return std::nullopt;
        named[*content] = true;
        grid.cells_[cell++] = *content;
        // npos means the last word has just been taken. An empty text still yields one empty word,
        // which fails the check above.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Fewer than four words, for example "1,2,3", leave a cell unnamed and give no grid.
    if (cell != kGridCells) return std::nullopt;
    return grid;
}

}  // namespace dl
