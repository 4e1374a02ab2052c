#pragma once
// Plain records of the map: a point on the map page, one event marker, and the log of a
// catalogue entry as the map reads it. No Qt here: the catalogue fills these and the map
// synchroniser sends them to the page.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dl {

// A position on the map page. For normal-list points entry packs list row × 65536 +
// channel slot and record packs file index × 65536 + record index.
struct MapPoint {
    int32_t entry = -1;   // the page's evtLgIdx
    int32_t record = -1;  // the page's frmIdx
    double latitude = 0.0;
    double longitude = 0.0;
    uint8_t kind = 0;  // 2 event point or current position, 1 normal point, 0 clicked point
    // The current position: where the car heads, degrees clockwise from north; none when it
    // cannot be told.
    std::optional<double> headingDeg;

    bool operator==(const MapPoint&) const = default;
};

inline constexpr uint8_t kMapPointClicked = 0;
inline constexpr uint8_t kMapPointNormal = 1;
inline constexpr uint8_t kMapPointEvent = 2;

// One event marker: count 0 when the entry has no valid position, else 1 with the point.
struct CInfoMapObject {
    int count = 0;
    std::optional<MapPoint> point;
};

// One log record of an entry as far as the map needs it. timeMs is the record's second
// count × 1000 plus its milliseconds; kind is the record's kind (1 and 2 take part in the
// route).
struct RouteRecord {
    int64_t timeMs = 0;
    int kind = 0;
    bool valid = false;
    double latitude = 0.0;
    double longitude = 0.0;
};

// The log of one catalogue entry: an event entry has one slot with one file; a normal
// entry has the channel slots 0..2, each with its recording files in order.
class EntryLog {
  public:
    virtual ~EntryLog() = default;
    virtual int slotCount() const = 0;
    virtual int fileCount(int slot) const = 0;
    virtual int recordCount(int slot, int file) const = 0;
    virtual RouteRecord record(int slot, int file, int index) const = 0;
};

// An EntryLog held in vectors: slots → files → records.
class VectorEntryLog : public EntryLog {
  public:
    using File = std::vector<RouteRecord>;
    using Slot = std::vector<File>;

    VectorEntryLog() = default;
    explicit VectorEntryLog(std::vector<Slot> channelSlots) : slots_(std::move(channelSlots)) {}
    // An event entry: one slot, one file.
    static VectorEntryLog eventLog(File records) {
        return VectorEntryLog({Slot{std::move(records)}});
    }

    int slotCount() const override { return static_cast<int>(slots_.size()); }
    int fileCount(int slot) const override { return static_cast<int>(slots_.at(slot).size()); }
    int recordCount(int slot, int file) const override {
        return static_cast<int>(slots_.at(slot).at(file).size());
    }
    RouteRecord record(int slot, int file, int index) const override {
        return slots_.at(slot).at(file).at(index);
    }

  private:
    std::vector<Slot> slots_;
};

}  // namespace dl
