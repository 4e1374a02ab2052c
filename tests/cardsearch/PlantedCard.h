#pragma once
// A sample card with planted moments, for the card-wide search and timeline tests. Starting
// at 2012-05-01 10:20:30 (TZ KST-9), quiet car signals, speeds of 35-45 km/h:
//
//   normal 1  +0 s    20 s, three cameras   braking peak of -0.8 g at +12.0 s
//   normal 2  +20 s   20 s, three cameras   95 km/h from +25 s for 6 s
//   normal 3  +40 s   20 s, the rear camera stops after 8 s; left signal +45 s for 4 s
//   normal 4  +60 s   20 s, front and interior; GPS lost from +70 s for 8 s
//   event 5   +90 s   10 s, front and interior (a switch event: no jolt)
//   log 1     +0 s    100 s

#include <string>

#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"

namespace dl::test {

class PlantedCard {
  public:
    PlantedCard();

    const std::string& root() const { return root_; }
    const samplecard::CardPlan& plan() const { return plan_; }
    const samplecard::DriveMoments& moments() const { return moments_; }
    const samplecard::DriveMoment& braking() const { return moments_.list[0]; }
    const samplecard::DriveMoment& speeding() const { return moments_.list[1]; }
    const samplecard::DriveMoment& leftSignal() const { return moments_.list[2]; }
    const samplecard::DriveMoment& gpsDropout() const { return moments_.list[3]; }
    // The play milliseconds of the card's start plus seconds.
    int64_t at(double seconds) const;
    // A folder for the viewer's settings (and so the search cache) of the CLI runs.
    std::string configHome() const { return dir_.file("config"); }
    // "TZ=KST-9 XDG_CONFIG_HOME=..." for runCli.
    std::string cliEnv() const;

    static constexpr int kFramesPerSecond = 10;

  private:
    TempDir dir_;
    std::string root_;
    samplecard::DriveMoments moments_;
    samplecard::CardPlan plan_;
    int64_t startMs_ = 0;
};

}  // namespace dl::test
