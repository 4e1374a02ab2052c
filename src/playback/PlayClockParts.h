#pragma once
// What the play clock works with besides the drive: a millisecond time source (real or
// virtual), timers it starts and stops, the catalogue's loaded drives and the log records.

#include <atomic>
#include <cstdint>

#include "app/LoadedKind.h"

namespace dl {

class CDriveRecInfo;

// Milliseconds of a steady clock; only differences are used.
class TimeSource {
  public:
    virtual ~TimeSource() = default;
    virtual int64_t nowMs() const = 0;
};

class SteadyTimeSource : public TimeSource {
  public:
    int64_t nowMs() const override;
};

// A clock that moves only when told to (tests, the CLI).
class VirtualTimeSource : public TimeSource {
  public:
    int64_t nowMs() const override { return nowMs_.load(); }
    void advance(int64_t ms) { nowMs_ += ms; }

  private:
    std::atomic<int64_t> nowMs_{1000000};
};

// A periodic timer whose ticks call the play clock's tick (or log tick). Implementations:
// a QTimer driver in the GUI, a loop in the CLI, nothing in tests (they call tick()).
class TickTimer {
  public:
    virtual ~TickTimer() = default;
    // precise: the normal-play timer at the finest resolution (multimedia timer).
    virtual bool start(int intervalMs, bool precise) = 0;
    virtual void stop() = 0;
};

// The sound that plays at normal speed: started when normal play starts, stopped when the
// video timer stops. Called on the clock's thread.
class SoundControl {
  public:
    virtual ~SoundControl() = default;
    virtual void startSound() = 0;
    virtual void stopSound() = 0;
};

// What the play clock asks of the catalogue.
class PlayCatalogue {
  public:
    virtual ~PlayCatalogue() = default;
    virtual CDriveRecInfo* currentDrive() = 0;
    virtual int currentDriveIndex() const = 0;
    virtual CDriveRecInfo* drive(int index) = 0;
    // Selects the drive's line in its list and makes it current.
    virtual void selectDrive(int index) = 0;
    virtual LoadedKind loadedKind() const = 0;
    // Log mode: the records of the loaded logs and the selected one.
    virtual int logRecordCount() const { return 0; }
    virtual int currentLogRecord() const { return -1; }
    // Selecting a record moves the play time, digits, graph and map (through SetPosition).
    virtual void selectLogRecord(int /*index*/) {}
};

}  // namespace dl
