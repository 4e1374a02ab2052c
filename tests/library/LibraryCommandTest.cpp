// drivlook-cli library, on an SQLite file and on a PostgreSQL server of the test's own: a
// card imported twice stores its files once; contiguous logs make one trip; the library
// search finds what the card-wide search finds on the same card; --near finds the trip;
// two importers at once store each file once; --copy keeps checked copies that the trips
// then refer to; a trip or an import can be taken out again.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>

#include "PlantedCard.h"
#include "PostgresServer.h"
#include "cli/RunCli.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using nlohmann::json;

// Where the sample drive goes round: central Seoul.
constexpr const char* kOnTheRoute = "37.5665,126.978";
// The --near test expects no trip and no hit within 5000 m of this point.
constexpr const char* kFarAway = "35.1796,129.0756";  // Busan

// The digest sha256sum gives a file ("" when it cannot read it).
std::string sha256sumOf(const std::string& path) {
    // sha256sum prints the 64 hex digits first, then the file name; only the digits are kept, so
    // two files compare by content whatever their paths, and a failed run gives "" on both sides
    // only when both are unreadable.
    test::CommandResult sum = test::runCommand("sha256sum " + test::shellQuote(path));
    return sum.exitCode == 0 ? sum.out.substr(0, 64) : std::string();
}

// Every test runs once per backend parameter, "sqlite" or "postgresql"; the planted card is made
// once and shared by all tests, while each test gets its own temporary folder and a fresh, empty
// library address.
class LibraryCommand : public testing::TestWithParam<std::string> {
  protected:
    // Made once before the suite's first test, for every test of both backends.
    static void SetUpTestSuite() { card_ = new test::PlantedCard; }
    // The server exists only if a postgresql test ran, and deleting a null pointer does nothing;
    // resetting it keeps a repeated run from reusing a deleted server.
    static void TearDownTestSuite() {
        delete card_;
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // Counts across every test of the process, so each postgresql test gets a database name
        // not yet used on the shared server, e.g. library1, then library2.
        static int databases = 0;
        // An SQLite library is a file in the test's own folder, so it starts empty and needs no
        // server.
        if (GetParam() == "sqlite") {
            url_ = "sqlite:" + dir_.file("library.sqlite");
            return;
        }
        // The PostgreSQL server starts at most once, on the first postgresql test; its constructor
        // throws when it cannot start.
        if (!server_) server_ = new test::PostgresServer;
        url_ = server_->newDatabase("library" + std::to_string(++databases));
    }

    // Each library command gets "library" first and the --library address last, and runs in the
    // planted card's environment, whatever card the arguments name.
    test::CliResult cli(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "library");
        arguments.push_back("--library");
        arguments.push_back(url_);
        return test::runCli(card_->cliEnv(), arguments);
    }

    // On a nonzero exit the test fails and a null json comes back, so a later ["hits"].size()
    // reads 0 instead of throwing on output that is no JSON.
    json cliJson(std::vector<std::string> arguments) const {
        arguments.push_back("--json");
        test::CliResult result = cli(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.exitCode == 0 ? json::parse(result.out) : json();
    }

    // Imports always name the vehicle "Taxi 7", which the trip, search and remove tests look for;
    // extra options follow it.
    json import(const std::string& folder, std::vector<std::string> more = {}) const {
        std::vector<std::string> arguments = {"import", folder, "--vehicle", "Taxi 7"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return cliJson(arguments);
    }

    // Two logs that follow each other, then a third after a stop of 15 minutes (two trips
    // with --stop-minutes 10); one recording at the start.
    std::string logsCard() const {
        // Sets the zone the planned local times below are taken in, before localTimeAt turns
        // moments into them.
        test::setTimeZone("KST-9");
        // The moment is in milliseconds, as the offsets added below show: 60000 is one minute.
        int64_t start = card_->at(0);
        samplecard::CardPlan plan;
        samplecard::PlannedRecording recording;
        recording.start = samplecard::localTimeAt(start);
        recording.channels = {0};
        plan.recordings = {recording};
        // Each log reads as a number, a start and 60 seconds: log 2 starts at 60 s as log 1 ends,
        // and log 3 starts at (120 + 900) s, a 900 s (15-minute) gap after log 2 ends at 120 s.
        plan.logs = {{1, samplecard::localTimeAt(start), 60},
                     {2, samplecard::localTimeAt(start + 60000), 60},
                     {3, samplecard::localTimeAt(start + (120 + 900) * 1000), 60}};
        std::string root = dir_.file("logs card");
        EXPECT_TRUE(samplecard::writeCard(root, plan, samplecard::SampleCardOptions()));
        return root;
    }

    // Hits of a search for driving faster than 20 km/h from a moment on.
    size_t drivingFrom(const std::string& begin) const {
        // Counts hits rather than trips, so it shows whether telemetry from that moment on is
        // still in the library; a failing command gives 0 through cliJson.
        return cliJson({"search", "--speed-over", "20", "--from", begin})["hits"].size();
    }

    // Raw pointers owned by the fixture: made in SetUpTestSuite and SetUp, freed in
    // TearDownTestSuite.
    static test::PlantedCard* card_;
    static test::PostgresServer* server_;
    test::TempDir dir_;
    std::string url_;
};
test::PlantedCard* LibraryCommand::card_ = nullptr;
test::PostgresServer* LibraryCommand::server_ = nullptr;

// The first import finds every file new and the second finds the same number known; more than 10
// is a floor for the planted card's files.
TEST_P(LibraryCommand, SecondImportOfTheSameCardStoresNoNewFile) {
    json first = import(card_->root());
    json second = import(card_->root());
    EXPECT_GT(first["newFiles"].get<int>(), 10) << first.dump(2);
    EXPECT_EQ(first["knownFiles"], 0);
    EXPECT_EQ(second["newFiles"], 0) << second.dump(2);
    EXPECT_EQ(second["knownFiles"], first["newFiles"]);
    EXPECT_EQ(first["clock"]["measured"], true);
    EXPECT_EQ(cliJson({"trips"})["trips"].size(), 1u);
}

// Both imports run on their own threads against one library; whichever wins, one must report no
// new file.
TEST_P(LibraryCommand, TwoImportersAtOnceStoreEachFileOnce) {
    auto importing = [&] { return import(card_->root()); };
    std::future<json> one = std::async(std::launch::async, importing);
    std::future<json> two = std::async(std::launch::async, importing);
    json a = one.get(), b = two.get();
    // Stops here when either import exited nonzero, since cliJson then returns a null json.
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_TRUE(a["newFiles"] == 0 || b["newFiles"] == 0) << a.dump() << b.dump();
    // With N files, one import sees N new and the other N known, so N + 0 == 0 + N; a file stored
    // twice would make the new side larger.
    EXPECT_EQ(a["newFiles"].get<int>() + b["newFiles"].get<int>(),
              a["knownFiles"].get<int>() + b["knownFiles"].get<int>());
    EXPECT_EQ(cliJson({"trips"})["trips"].size(), 1u);
}

TEST_P(LibraryCommand, TripOfThePlantedCardHasItsSpanDistanceAndEvent) {
    import(card_->root());
    json trips = cliJson({"trips", "--vehicle", "Taxi 7"})["trips"];
    ASSERT_EQ(trips.size(), 1u) << trips.dump(2);
    const json& trip = trips[0];
    EXPECT_EQ(trip["vehicle"], "Taxi 7");
    EXPECT_EQ(trip["begin"], "2012.05.01 10:20:30");
    // The log covers 100 s; at 35-45 km/h that is about a kilometre.
    EXPECT_NEAR(trip["durationSeconds"].get<double>(), 100, 2);
    EXPECT_NEAR(trip["distance"].get<double>(), 1.1, 0.3);
    EXPECT_NEAR(trip["topSpeed"].get<double>(), 95, 1);  // the planted speeding
    EXPECT_EQ(trip["events"], 1);
    int logs = 0;
    for (const json& file : trip["files"]) {
        EXPECT_TRUE(file["reachable"].get<bool>()) << file.dump();
        // The comparison converts to 1 or 0, so logs counts the files of kind "log".
        logs += file["kind"] == "log";
    }
    EXPECT_EQ(logs, 1);
    EXPECT_GT(trip["files"].size(), 10u);
}

// The card-wide search, run on the card itself with --no-cache, is the reference; the library
// search must give the same hits in the same order.
TEST_P(LibraryCommand, SearchFindsWhatTheCardWideSearchFinds) {
    import(card_->root());
    std::vector<std::string> criteria = {"--accel",  "0.5",      "--speed-over",
                                         "80",       "--signal", "left",
                                         "--signal", "brake",    "--gps-lost"};
    std::vector<std::string> cardSearch = {"search", card_->root(), "--json", "--no-cache"};
    cardSearch.insert(cardSearch.end(), criteria.begin(), criteria.end());
    test::CliResult onCard = test::runCli(card_->cliEnv(), cardSearch);
    ASSERT_EQ(onCard.exitCode, 0) << onCard.err;
    json expected = json::parse(onCard.out)["hits"];
    criteria.insert(criteria.begin(), "search");
    json found = cliJson(criteria)["hits"];
    // The planted card holds exactly 4 hits for these criteria, so two empty results cannot pass.
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_EQ(found.size(), expected.size()) << found.dump(2);
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i]["vehicle"], "Taxi 7");
        // The vehicle field is what the library adds; with it erased, the rest of each hit must
        // match whole.
        found[i].erase("vehicle");
        EXPECT_EQ(found[i], expected[i]) << found[i].dump(2) << expected[i].dump(2);
    }
}

TEST_P(LibraryCommand, NearFindsTheTripAndItsHitsOnlyWhereTheyAre) {
    import(card_->root());
    struct Case {
        const char* place;
        size_t trips;
        size_t hits;
    };
    // Within 5000 m of a point on the route lie the one trip and its one --accel hit; around the
    // far point, neither.
    for (Case c : {Case{kOnTheRoute, 1, 1}, Case{kFarAway, 0, 0}}) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(cliJson({"trips", "--near", c.place, "--radius", "5000"})["trips"].size(),
                  c.trips);
        EXPECT_EQ(
            cliJson({"search", "--accel", "0.5", "--near", c.place, "--radius", "5000"})["hits"]
                .size(),
            c.hits);
    }
}

TEST_P(LibraryCommand, TimeAndVehicleLimitTripsAndSearch) {
    import(card_->root());
    struct Case {
        std::vector<std::string> scope;
        size_t trips;
    };
    // The planted trip begins 2012.05.01 10:20:30: a range on that day keeps it, while from the
    // next day, up to 10:20:00 that day, or another vehicle leave nothing; the hit count equals
    // the trip count because the trip holds one --accel hit.
    for (const Case& c :
         {Case{{"--from", "2012.05.01", "--to", "2012.05.01"}, 1},
          Case{{"--from", "2012.05.02"}, 0}, Case{{"--to", "2012.05.01 10:20:00"}, 0},
          Case{{"--vehicle", "Bus 1"}, 0}}) {
        std::vector<std::string> trips = {"trips"}, search = {"search", "--accel", "0.5"};
        trips.insert(trips.end(), c.scope.begin(), c.scope.end());
        search.insert(search.end(), c.scope.begin(), c.scope.end());
        EXPECT_EQ(cliJson(trips)["trips"].size(), c.trips) << c.scope[0];
        EXPECT_EQ(cliJson(search)["hits"].size(), c.trips) << c.scope[0];
    }
}

TEST_P(LibraryCommand, ContiguousLogsMakeOneTripAndALongStopSplits) {
    std::string root = logsCard();
    // With --stop-minutes 10 the 15-minute gap splits the logs: logs 1 and 2 make a 120 s trip,
    // log 3 a 60 s trip.
    json imported = import(root, {"--stop-minutes", "10"});
    ASSERT_EQ(imported["trips"].size(), 2u) << imported.dump(2);
    json trips = cliJson({"trips"})["trips"];
    ASSERT_EQ(trips.size(), 2u);
    EXPECT_NEAR(trips[0]["durationSeconds"].get<double>(), 120, 2);
    EXPECT_NEAR(trips[1]["durationSeconds"].get<double>(), 60, 2);
    int logsOfFirst = 0;
    for (const json& file : trips[0]["files"])
        logsOfFirst += file["kind"] == "log";
    EXPECT_EQ(logsOfFirst, 2);
}

TEST_P(LibraryCommand, CopiesAreCheckedAndTheTripsReferToThem) {
    std::string copies = dir_.file("copies");
    json imported = import(card_->root(), {"--copy", copies});
    // Every new file is copied, so the two counts match.
    EXPECT_EQ(imported["copiedFiles"], imported["newFiles"]);
    json trip = cliJson({"trips"})["trips"].at(0);
    for (const json& file : trip["files"]) {
        std::string path = file["path"];
        // rfind from position 0 returns 0 only when the path begins with the copies folder and the
        // vehicle's subfolder.
        ASSERT_EQ(path.rfind(copies + "/Taxi 7/", 0), 0u) << path;
        // Skipping copies.size() + 7 drops the copies folder and "/Taxi 7" (7 characters), leaving
        // the card-relative part with its leading slash: copies/Taxi 7/x maps to root/x.
        std::string original = card_->root() + path.substr(copies.size() + 7);
        EXPECT_EQ(sha256sumOf(path), sha256sumOf(original)) << path;
    }
}

TEST_P(LibraryCommand, VehiclesAreListedAndRemovedWithTheirTrips) {
    import(card_->root());
    json vehicles = cliJson({"vehicles"})["vehicles"];
    ASSERT_EQ(vehicles.size(), 1u);
    EXPECT_EQ(vehicles[0]["name"], "Taxi 7");
    EXPECT_EQ(vehicles[0]["trips"], 1);
    EXPECT_EQ(cliJson({"remove", "--vehicle", "Taxi 7"})["removed"], "Taxi 7");
    EXPECT_TRUE(cliJson({"vehicles"})["vehicles"].empty());
    EXPECT_TRUE(cliJson({"trips"})["trips"].empty());
    // A second removal must fail with exit code 1 and name the missing vehicle.
    test::CliResult again = cli({"remove", "--vehicle", "Taxi 7"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("no vehicle Taxi 7"), std::string::npos) << again.err;
    // Once removed, the card's files are new again.
    EXPECT_GT(import(card_->root())["newFiles"].get<int>(), 10);
}

TEST_P(LibraryCommand, RemovingATripForgetsItsLogAndTelemetryUntilTheCardComesAgain) {
    std::string root = logsCard();
    json imported = import(root, {"--stop-minutes", "10"});
    json trips = cliJson({"trips"})["trips"];
    ASSERT_EQ(trips.size(), 2u) << trips.dump(2);
    // This begin, used as --from, reaches only the third log's driving.
    std::string laterBegin = trips[1]["begin"];
    // The later trip has driving hits before removal, so the 0 afterwards is due to the removal.
    ASSERT_GT(drivingFrom(laterBegin), 0u);
    std::string id = std::to_string(trips[1]["id"].get<int64_t>());
    json removed = cliJson({"remove", "--trip", id});
    EXPECT_EQ(removed["removed"]["trip"], trips[1]["id"]) << removed.dump(2);
    EXPECT_EQ(removed["vehicle"], "Taxi 7");
    EXPECT_EQ(removed["trips"], 1);
    EXPECT_EQ(removed["files"], 1);  // the third log; the first two hold the other trip
    json left = cliJson({"trips"})["trips"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["id"], trips[0]["id"]);
    EXPECT_EQ(drivingFrom(laterBegin), 0u);
    EXPECT_GT(drivingFrom(trips[0]["begin"]), 0u);
    test::CliResult again = cli({"remove", "--trip", id});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("no trip " + id), std::string::npos) << again.err;
    // The card brings back what the removal took out, and only that.
    json back = import(root, {"--stop-minutes", "10"});
    // Only the third log returns as new; the first two stayed with the remaining trip.
    EXPECT_EQ(back["newFiles"], 1) << back.dump(2);
    EXPECT_EQ(cliJson({"trips"})["trips"].size(), 2u);
    EXPECT_GT(drivingFrom(laterBegin), 0u);
}

TEST_P(LibraryCommand, RemovingAnImportKeepsWhatAnotherImportHolds) {
    // The card and a copy of it (a backup): the backup's import finds every file known.
    std::string backup = dir_.file("backup");
    // cp -a copies the card whole, so every file of the backup's import is reported known.
    ASSERT_EQ(test::runCommand("cp -a " + test::shellQuote(card_->root()) + " " +
                               test::shellQuote(backup))
                  .exitCode,
              0);
    json fromCard = import(card_->root());
    import(backup);
    json imports = cliJson({"imports", "--vehicle", "Taxi 7"})["imports"];
    ASSERT_EQ(imports.size(), 2u) << imports.dump(2);
    // Imports are listed in the order made: the card first, the backup second.
    EXPECT_EQ(imports[0]["source"], card_->root());
    EXPECT_EQ(imports[1]["knownFiles"], fromCard["newFiles"]);
    json first = cliJson({"remove", "--import", std::to_string(imports[0]["id"].get<int64_t>())});
    EXPECT_EQ(first["removed"]["import"], imports[0]["id"]) << first.dump(2);
    // Removing the card's import takes no file and no trip, since the backup's import still holds
    // them all; the trip's files then point into the backup.
    EXPECT_EQ(first["files"], 0);
    EXPECT_EQ(first["trips"], 0);
    json trip = cliJson({"trips"})["trips"].at(0);
    for (const json& file : trip["files"]) {
        EXPECT_EQ(file["path"].get<std::string>().rfind(backup + "/", 0), 0u) << file.dump();
        EXPECT_TRUE(file["reachable"].get<bool>());
    }
    // The last import that holds them takes the files, the trip and its telemetry along.
    json last = cliJson({"remove", "--import", std::to_string(imports[1]["id"].get<int64_t>())});
    EXPECT_EQ(last["files"], fromCard["newFiles"]) << last.dump(2);
    EXPECT_EQ(last["trips"], 1);
    EXPECT_TRUE(cliJson({"trips"})["trips"].empty());
    EXPECT_TRUE(cliJson({"imports"})["imports"].empty());
    EXPECT_EQ(cliJson({"search", "--accel", "0.5"})["hits"].size(), 0u);
    // The vehicle stays listed, with no file left.
    EXPECT_EQ(cliJson({"vehicles"})["vehicles"].at(0)["files"], 0);
}

TEST_P(LibraryCommand, RemoveNeedsExactlyOneThing) {
    // Each of these names no thing or two things to remove; only a nonzero exit is required, while
    // an unknown import id must give exit code 1 and name the id.
    for (std::vector<std::string> arguments : {std::vector<std::string>{"remove"},
                                               {"remove", "--trip", "1", "--import", "1"},
                                               {"remove", "--vehicle", "Taxi 7", "--trip", "1"}}) {
        test::CliResult refused = cli(arguments);
        EXPECT_NE(refused.exitCode, 0) << arguments.size();
    }
    test::CliResult unknown = cli({"remove", "--import", "99"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("no import 99"), std::string::npos) << unknown.err;
}

TEST_P(LibraryCommand, ACardNamedFromItsParentFolderIsKeptByItsWholePath) {
    std::filesystem::path root(card_->root());
    // The prefix put before the card's environment starts the CLI in the card's parent folder, and
    // the card is named relatively with a trailing slash; the import must still record the card's
    // whole path.
    std::string inParent = "-C " + test::shellQuote(root.parent_path().string()) + " ";
    test::CliResult imported = test::runCli(inParent + card_->cliEnv(),
                                            {"library", "import", root.filename().string() + "/",
                                             "--vehicle", "Taxi 7", "--library", url_});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(cliJson({"imports"})["imports"].at(0)["source"], card_->root());
    for (const json& file : cliJson({"trips"})["trips"].at(0)["files"])
        EXPECT_TRUE(file["reachable"].get<bool>()) << file.dump();
}

TEST_P(LibraryCommand, RefusesWhatIsNoCardAndNoLibrary) {
    test::CliResult notCard = cli({"import", dir_.path(), "--vehicle", "Taxi 7"});
    EXPECT_EQ(notCard.exitCode, 1);
    EXPECT_NE(notCard.err.find("not a recorder card or backup"), std::string::npos) << notCard.err;
    test::CliResult badAddress =
        test::runCli(card_->cliEnv(), {"library", "vehicles", "--library", "mysql://x/y"});
    EXPECT_EQ(badAddress.exitCode, 1);
    EXPECT_NE(badAddress.err.find("not a library address"), std::string::npos) << badAddress.err;
}

// The parameter names the backend and ends each test's name, e.g.
// Backends/LibraryCommand.RemoveNeedsExactlyOneThing/sqlite.
INSTANTIATE_TEST_SUITE_P(Backends, LibraryCommand, testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace dl
