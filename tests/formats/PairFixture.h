#pragma once
// Index/data pairs for the reader tests, made by the sample-card writer and written into a
// temporary card folder; damaged variants are made by changing the records and writing
// the index again.

#include <string>

#include "common/TestSupport.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

inline SYSTEMTIME fixtureStart() {
    return samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30);
}

struct VideoFixture {
    samplecard::VideoPairPlan pairPlan;
    samplecard::VideoPair pair;
    std::string indexPath;
    std::string dataPath;

    // Builds the pair from pairPlan and writes both files into root/folder.
    void write(const std::string& root, const std::string& folder = "ch1/event") {
        pair = samplecard::buildVideoPair(pairPlan);
        std::string base = root + "/" + folder + "/" +
                           samplecard::entryTitle(pairPlan.entryNumber, pairPlan.start);
        indexPath = base + ".vdx";
        dataPath = base + ".vdd";
        writeFile(dataPath, pair.data);
        writeFile(indexPath, pair.index);
    }
    // Writes the index again from pair.entries and pair.trailer.
    void rewriteIndex() {
        pair.index = samplecard::encodeVideoIndex(pair.entries, pair.trailer);
        writeFile(indexPath, pair.index);
    }
};

inline VideoFixture videoFixture(int frameCount = 5) {
    VideoFixture fixture;
    fixture.pairPlan.start = fixtureStart();
    fixture.pairPlan.frameCount = frameCount;
    fixture.pairPlan.keyFrameInterval = 3;
    return fixture;
}

struct AudioFixture {
    samplecard::AudioPairPlan pairPlan;
    samplecard::AudioPair pair;
    std::string indexPath;
    std::string dataPath;

    void write(const std::string& root, const std::string& folder = "audio/event") {
        pair = samplecard::buildAudioPair(pairPlan);
        std::string base = root + "/" + folder + "/" +
                           samplecard::entryTitle(pairPlan.entryNumber, pairPlan.start);
        indexPath = base + ".adx";
        dataPath = base + ".add";
        writeFile(dataPath, pair.data);
        writeFile(indexPath, pair.index);
    }
    void rewriteIndex() {
        pair.index = samplecard::encodeAudioIndex(pair.entries, pair.trailer);
        writeFile(indexPath, pair.index);
    }
};

inline AudioFixture audioFixture(int blockCount = 4) {
    AudioFixture fixture;
    fixture.pairPlan.start = fixtureStart();
    fixture.pairPlan.blockCount = blockCount;
    return fixture;
}

}  // namespace dl::test
