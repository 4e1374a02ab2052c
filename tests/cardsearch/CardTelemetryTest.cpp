// Reading a card for the search from a worker: cancel stops it without leaving a cache, and
// a second read after a cancelled one reads everything.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlantedCard.h"
#include "cardsearch/CardTelemetry.h"

namespace dl {
namespace {

// Asks to cancel once the first file has been read.
class CancellingHost : public NullWorkerHost {
  public:
    void setProgressPos(int pos) override {
        if (pos > 0) requestCancel();
        lastPos = pos;
    }
    int lastPos = -1;
};

TEST(CardTelemetry, CancelStopsReadingAndSavesNoCache) {
    test::PlantedCard card;
    CardTelemetryOptions options;
    options.cacheFolder = card.configHome();
    options.threads = 1;
    CancellingHost host;
    EXPECT_FALSE(CardTelemetry::read(card.root(), options, host));
    EXPECT_EQ(host.lastPos, 1);
    EXPECT_FALSE(std::filesystem::exists(card.configHome()));

    NullWorkerHost quiet;
    std::optional<CardTelemetry> read = CardTelemetry::read(card.root(), options, quiet);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stats().fromCache, 0);
    EXPECT_TRUE(read->stats().cacheSaved);
}

}  // namespace
}  // namespace dl
