/*
 * Checks MapReplyBuilder, which turns one raw HTTP request into the bytes of the reply. BuildReply
 * returns the reply length: 0 for a position request handed to the position handler, and -1 when
 * nothing is sent. Pages get kPageReplyHeader followed by the page for the current map type, with
 * keys and a per-builder secret written in. A request must name the builder's own host and port
 * and any origin must match; position requests also need the secret header exactly once. Otherwise
 * the reply is kForbiddenReply.
 */
#include "mapcore/MapReplyBuilder.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/MapRequests.h"
#include "common/TestSupport.h"

namespace dl {
namespace {

// A Naver page whose key text is sent unchanged when the port has no key of its own.
constexpr std::string_view kNaverPageText =
    "<script src=\"http://openapi.map.naver.com/js/naverMap.naver?key="
    "ffffffffffffffffffffffffffffffff\"></script>naver";
// A Google page that starts with a UTF-8 byte order mark and holds a run of x characters that
// BuildReply overwrites.
constexpr std::string_view kGooglePageText =
    "\xEF\xBB\xBF<script src=\"http://maps.google.com/maps/api/js?v=3&sensor=false&"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"></script>google";

// Fixture whose builder records every position request it hands on and answers with answer_.
class MapReplyBuilderTest : public ::testing::Test {
  protected:
    // builder_ is built from makeAssets(), which reads icons_ and leaflet_. Those members are
    // declared before builder_, so they already exist at this point; moving them below it would
    // hand the builder folders not yet made.
    MapReplyBuilderTest() : builder_(makeAssets()) {
        // The handler captures only this, so positions_ and answer_, declared after builder_, are
        // read at call time, and a test may set answer_ before sending a request.
        builder_.setPositionHandler([this](const PositionRequest& request) {
            positions_.push_back(request);
            return answer_;
        });
    }

    MapAssets makeAssets() {
        MapAssets assets;
        assets.googlePage = std::string(kGooglePageText);
        assets.naverPage = std::string(kNaverPageText);
        assets.openStreetMapPage = "<html>osm</html>";
        assets.iconFolder = icons_.path();
        assets.leafletFolder = leaflet_.path();
        // node.png is a file the builder serves and secret.png one it must not serve; the hidden
        // and outside files are targets for path requests that must get no bytes.
        test::writeFile(icons_.file("node.png"), "NODE");
        test::writeFile(icons_.file("secret.png"), "SECRET");
        test::writeFile(leaflet_.file("leaflet.js"), "var L = {};");
        test::writeFile(leaflet_.file("images/layers.png"), "LAYERS");
        test::writeFile(leaflet_.file(".hidden.js"), "HIDDEN");
        test::writeFile(icons_.file("outside.js"), "OUTSIDE");
        return assets;
    }

    // The request as the viewer's page sends it: Host and secret added.
    int reply(std::string_view request) {
        // The return value of BuildReply (a length, 0 or -1) is passed on unchanged, and reply_
        // holds the bytes.
        return builder_.BuildReply(test::fromOwnPage(request, builder_.port(), builder_.secret()),
                                   reply_);
    }

    // Each test gets its own temporary folders, so the written files never leak between tests.
    test::TempDir icons_;
    test::TempDir leaflet_;
    MapReplyBuilder builder_;
    std::string reply_;
    // Every request that reached the handler, in order; empty means nothing was handed on.
    std::vector<PositionRequest> positions_;
    PositionAnswer answer_ = PositionAnswer::Moved;
};

TEST_F(MapReplyBuilderTest, RootPathWithHttp11GivesHeaderAndPage) {
    builder_.setMapType(kMapTypeGoogle);
    int length = reply("GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ(length, static_cast<int>(reply_.size()));
    // The header is 38 bytes, and later tests compare lengths against that number.
    EXPECT_EQ(kPageReplyHeader.size(), 38u);
    EXPECT_TRUE(reply_.starts_with(kPageReplyHeader));
    // The page's byte order mark follows the header directly.
    EXPECT_EQ(reply_.substr(kPageReplyHeader.size(), 3), "\xEF\xBB\xBF");
    // The x run is replaced in place by text of the same length, which the size check below
    // confirms.
    EXPECT_NE(reply_.find("maps/api/js?v=3&sensor=false&sqavgr=cwr-lfkukpxfblws&kjtegtp=hec-"
                          "ipyzxa\"></script>google"),
              std::string::npos);
    EXPECT_EQ(reply_.size(), kPageReplyHeader.size() + kGooglePageText.size());
}

TEST_F(MapReplyBuilderTest, NaverKeyIsTheKeyOfThePort) {
    builder_.setMapType(kMapTypeNaver);
    builder_.setPort(9867);
    reply("GET / HTTP/1.0\n\n");
    // Port 9867 takes entry 2 of defaultNaverKeys; port 9999 has no entry, so the page's own key
    // text is sent.
    EXPECT_NE(reply_.find(std::string("naverMap.naver?key=") + defaultNaverKeys()[2] + "\""),
              std::string::npos);
    builder_.setPort(9999);
    reply("GET / HTTP/1.0\n\n");
    EXPECT_NE(reply_.find("key=ffffffffffffffffffffffffffffffff"), std::string::npos);
}

TEST_F(MapReplyBuilderTest, OtherMapTypesGetTheHeaderAlone) {
    // Map types other than the three pages get the 38-byte header with no body.
    for (int mapType : {0, 3, 4, 6}) {
        builder_.setMapType(mapType);
        EXPECT_EQ(reply("GET / HTTP/1.1\r\n\r\n"), 38) << mapType;
        EXPECT_EQ(reply_, kPageReplyHeader);
    }
}

TEST_F(MapReplyBuilderTest, MissingPageIsNotFoundRatherThanAnEmptyPage) {
    MapAssets assets = makeAssets();
    assets.googlePage.clear();
    assets.naverPage.clear();
    assets.openStreetMapPage.clear();
    // With all three pages empty, each map type answers 404 rather than a header with nothing
    // after it.
    MapReplyBuilder builder(assets);
    for (int mapType : {kMapTypeGoogle, kMapTypeNaver, kMapTypeOpenStreetMap}) {
        builder.setMapType(mapType);
        // The request is built for kFirstMapPort, the port a new builder is expected to hold.
        EXPECT_EQ(
            builder.BuildReply(test::fromOwnPage("GET / HTTP/1.1\r\n", kFirstMapPort), reply_),
            static_cast<int>(kMissingPageReply.size()));
        EXPECT_TRUE(reply_.starts_with("HTTP/1.0 404 Not Found\n")) << mapType;
    }
}

TEST_F(MapReplyBuilderTest, PageLargerThanTheBufferIsLeftOut) {
    MapAssets assets = makeAssets();
    // The page is one byte more than the buffer leaves after the 38-byte header, so it is dropped
    // and only the header is sent.
    assets.openStreetMapPage.assign(kMapSocketBufferBytes - kPageReplyHeader.size() + 1, 'x');
    MapReplyBuilder builder(assets);
    builder.setMapType(kMapTypeOpenStreetMap);
    EXPECT_EQ(builder.BuildReply(test::fromOwnPage("GET / HTTP/1.1\r\n", kFirstMapPort), reply_),
              38);
    // One byte less fills the buffer exactly, and the reply is kMapSocketBufferBytes long.
    assets.openStreetMapPage.pop_back();
    MapReplyBuilder fitting(assets);
    fitting.setMapType(kMapTypeOpenStreetMap);
    EXPECT_EQ(fitting.BuildReply(test::fromOwnPage("GET / HTTP/1.1\r\n", kFirstMapPort), reply_),
              static_cast<int>(kMapSocketBufferBytes));
}

TEST_F(MapReplyBuilderTest, PositionRequestIsHandedOnAndGetsNoBytes) {
    // A position request yields 0 bytes, and the handler receives the four values parsed from the
    // path.
    EXPECT_EQ(reply("GET /POSITION/35.170000/136.880000/3/120/ HTTP/1.1\r\n\r\n"), 0);
    ASSERT_EQ(positions_.size(), 1u);
    EXPECT_DOUBLE_EQ(positions_[0].latitude, 35.17);
    EXPECT_DOUBLE_EQ(positions_[0].longitude, 136.88);
    EXPECT_EQ(positions_[0].entry, 3);
    EXPECT_EQ(positions_[0].frame, 120);
}

TEST_F(MapReplyBuilderTest, PackedAndNegativeValuesPassThrough) {
    // 65538 is 1 * 65536 + 2 and 131079 is 2 * 65536 + 7; packed indexes above 16 bits and
    // negative coordinates pass through as parsed.
    EXPECT_EQ(reply("GET /POSITION/-33.5/-70.25/65538/131079/ HTTP/1.1\r\n"), 0);
    ASSERT_EQ(positions_.size(), 1u);
    EXPECT_EQ(positions_[0].entry, 65538);
    EXPECT_EQ(positions_[0].frame, 131079);
    EXPECT_DOUBLE_EQ(positions_[0].longitude, -70.25);
}

// A named request that must get no bytes at all.
struct Unanswered {
    const char* name;
    std::string request;
};

class UnansweredRequestTest : public MapReplyBuilderTest,
                              public ::testing::WithParamInterface<Unanswered> {};

// Each listed request gets -1 and never reaches the position handler.
TEST_P(UnansweredRequestTest, GetsNoBytesAndChangesNothing) {
    builder_.setMapType(kMapTypeOpenStreetMap);
    EXPECT_EQ(reply(GetParam().request), -1);
    EXPECT_TRUE(positions_.empty());
}

// The cases cover unknown paths and methods other than GET, and position paths with the wrong
// count of values, no trailing slash, non-numbers, fractional, overlong or infinite values. They
// also cover a leading zero byte, a request line behind a buffer of line feeds, and leaflet paths
// that climb out, are hidden, missing or of another kind, or name a folder.
INSTANTIATE_TEST_SUITE_P(
    Requests, UnansweredRequestTest,
    ::testing::Values(
        Unanswered{"Favicon", "GET /favicon.ico HTTP/1.1\r\n\r\n"}, Unanswered{"Empty", ""},
        Unanswered{"OnlyLineFeeds", "\n\n\n"}, Unanswered{"Post", "POST / HTTP/1.1\r\n\r\n"},
        Unanswered{"Head", "HEAD / HTTP/1.1\r\n\r\n"}, Unanswered{"NoPath", "GET\r\n"},
        Unanswered{"ThreeValues", "GET /POSITION/35.1/136.8/3/ HTTP/1.1\r\n"},
        Unanswered{"NoValues", "GET /POSITION/ HTTP/1.1\r\n"},
        Unanswered{"ValueRunsIntoVersion", "GET /POSITION/35.1/136.8/3/4 HTTP/1.1\r\n"},
        Unanswered{"NotANumber", "GET /POSITION/abc/136.8/3/4/ HTTP/1.1\r\n"},
        Unanswered{"FloatIndex", "GET /POSITION/35.1/136.8/3.5/4/ HTTP/1.1\r\n"},
        Unanswered{"IndexTooLarge", "GET /POSITION/35.1/136.8/99999999999/4/ HTTP/1.1\r\n"},
        Unanswered{"NotFinite", "GET /POSITION/inf/136.8/3/4/ HTTP/1.1\r\n"},
        Unanswered{"ZeroByteFirst", std::string("\0GET / HTTP/1.1\r\n", 17)},
        Unanswered{"OversizedPosition",
                   std::string(kMapSocketBufferBytes, '\n') + "GET /POSITION/1/2/3/4/\r\n"},
        Unanswered{"OtherFile", "GET /secret.png HTTP/1.1\r\n"},
        Unanswered{"Dotdot", "GET /leaflet/../outside.js HTTP/1.1\r\n"},
        Unanswered{"EncodedDotdot", "GET /leaflet/%2e%2e/outside.js HTTP/1.1\r\n"},
        Unanswered{"EncodedSlash", "GET /leaflet/..%2foutside.js HTTP/1.1\r\n"},
        Unanswered{"Absolute", "GET /leaflet//etc/passwd HTTP/1.1\r\n"},
        Unanswered{"Backslash", "GET /leaflet/..\\outside.js HTTP/1.1\r\n"},
        Unanswered{"Hidden", "GET /leaflet/.hidden.js HTTP/1.1\r\n"},
        Unanswered{"Missing", "GET /leaflet/missing.js HTTP/1.1\r\n"},
        Unanswered{"WrongKind", "GET /leaflet/leaflet.js.map HTTP/1.1\r\n"},
        Unanswered{"Folder", "GET /leaflet/images HTTP/1.1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapReplyBuilderTest, OversizedRequestIsReadUpToTheBufferOnly) {
    builder_.setMapType(kMapTypeOpenStreetMap);
    // The request line comes first, so a 40000-byte cookie behind it does not stop the page from
    // being sent, as a length above 38 shows.
    std::string request = "GET / HTTP/1.1\r\nCookie: " + std::string(40000, 'c') + "\r\n";
    EXPECT_GT(reply(request), 38);
}

TEST_F(MapReplyBuilderTest, LeafletFilesOnlyForTheOpenStreetMapPage) {
    builder_.setMapType(kMapTypeOpenStreetMap);
    // Files under /leaflet/ are sent with LF-only headers, with a JavaScript content type for
    // leaflet.js.
    ASSERT_GT(reply("GET /leaflet/leaflet.js HTTP/1.1\r\n"), 0);
    EXPECT_EQ(reply_, "HTTP/1.0 200\nContent-type: application/javascript\n\nvar L = {};");
    ASSERT_GT(reply("GET /leaflet/images/layers.png HTTP/1.1\r\n"), 0);
    EXPECT_TRUE(reply_.ends_with("\n\nLAYERS"));
    builder_.setMapType(kMapTypeGoogle);
    // With the Google page chosen, the same file gets -1.
    EXPECT_EQ(reply("GET /leaflet/leaflet.js HTTP/1.1\r\n"), -1);
}

TEST_F(MapReplyBuilderTest, IconsAreServedForEveryPage) {
    builder_.setMapType(kMapTypeNaver);
    // Icons are also served under the Naver page, with an image/png type.
    ASSERT_GT(reply("GET /node.png HTTP/1.1\r\n"), 0);
    EXPECT_EQ(reply_, "HTTP/1.0 200\nContent-type: image/png\n\nNODE");
}

// Requests from anywhere but the viewer's own page: another site's name for 127.0.0.1 (DNS
// rebinding), another site's form or script, a click without the page's secret. PORT and
// SECRET stand for the server's port and secret.
struct Refused {
    const char* name;
    std::string request;
};

class RefusedRequestTest : public MapReplyBuilderTest,
                           public ::testing::WithParamInterface<Refused> {};

// Swaps PORT and SECRET for the builder's values. The next search starts after the inserted value,
// so a value that contains a placeholder is not replaced again.
std::string withPortAndSecret(std::string text, int port, const std::string& secret) {
    for (auto [placeholder, value] :
         {std::pair<std::string, std::string>{"PORT", std::to_string(port)}, {"SECRET", secret}})
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    return text;
}

// Every refused request gets exactly kForbiddenReply under all three pages, and positions_ stays
// empty across them.
TEST_P(RefusedRequestTest, IsForbiddenAndMovesNothing) {
    for (int mapType : {kMapTypeGoogle, kMapTypeNaver, kMapTypeOpenStreetMap}) {
        builder_.setMapType(mapType);
        const std::string request =
            withPortAndSecret(GetParam().request, builder_.port(), builder_.secret());
        EXPECT_EQ(builder_.BuildReply(request, reply_), static_cast<int>(kForbiddenReply.size()));
        EXPECT_EQ(reply_, kForbiddenReply);
    }
    EXPECT_TRUE(positions_.empty());
}

// A valid position request line with no headers; each case adds its own.
constexpr const char* kClick = "GET /POSITION/35.170000/136.880000/3/120/ HTTP/1.1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedRequestTest,
    ::testing::Values(
        Refused{"ForeignHost",
                std::string(kClick) + "Host: evil.example\r\nX-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{
            "ForeignHostOurPort",
            std::string(kClick) + "Host: evil.example:PORT\r\nX-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"HostWithoutPort",
                std::string(kClick) + "Host: 127.0.0.1\r\nX-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"HostOtherPort",
                std::string(kClick) + "Host: 127.0.0.1:80\r\nX-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"NoHost", std::string(kClick) + "X-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{
            "TwoHosts",
            std::string(kClick) +
                "Host: 127.0.0.1:PORT\r\nHost: evil.example\r\nX-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"ForeignOrigin", std::string(kClick) +
                                     "Host: 127.0.0.1:PORT\r\nOrigin: http://evil.example\r\n"
                                     "X-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"NullOrigin",
                std::string(kClick) +
                    "Host: 127.0.0.1:PORT\r\nOrigin: null\r\nX-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"OtherLocalPortOrigin",
                std::string(kClick) + "Host: 127.0.0.1:PORT\r\nOrigin: http://127.0.0.1:8000\r\n"
                                      "X-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"HttpsOrigin", std::string(kClick) +
                                   "Host: 127.0.0.1:PORT\r\nOrigin: https://127.0.0.1:PORT\r\n"
                                   "X-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"NoSecret", std::string(kClick) + "Host: 127.0.0.1:PORT\r\n\r\n"},
        Refused{"WrongSecret", std::string(kClick) + "Host: 127.0.0.1:PORT\r\nX-Drivlook-Secret: "
                                                     "0123456789abcdef0123456789abcdef\r\n\r\n"},
        Refused{"SecretTwice", std::string(kClick) +
                                   "Host: 127.0.0.1:PORT\r\nX-Drivlook-Secret: SECRET\r\n"
                                   "X-Drivlook-Secret: SECRET\r\n\r\n"},
        Refused{"SecretInThePath",
                "GET /POSITION/35.1/136.8/3/120/SECRET/ HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n"},
        Refused{"PageForRebindingSite", "GET / HTTP/1.1\r\nHost: evil.example:PORT\r\n\r\n"},
        Refused{"TileForRebindingSite",
                "GET /node.png HTTP/1.1\r\nHost: evil.example:PORT\r\n\r\n"},
        Refused{"FormPost",
                "POST /POSITION/35.1/136.8/3/120/ HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                "Origin: http://localhost:8000\r\n\r\n"},
        Refused{"OversizedHead",
                "GET /" + std::string(20000, 'A') + " HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapReplyBuilderTest, TheOwnPageMayNameTheServerEitherWay) {
    // LocalHost is accepted too, so the name is not compared by case, and an origin naming the
    // same authority passes; each request is handed on, 3 in all.
    for (std::string host : {"127.0.0.1", "localhost", "LocalHost"}) {
        const std::string authority = host + ":" + std::to_string(builder_.port());
        const std::string request =
            std::string(kClick) + "Host: " + authority + "\r\nOrigin: http://" + authority +
            "\r\n" + std::string(kBridgeSecretHeader) + ": " + builder_.secret() + "\r\n\r\n";
        EXPECT_EQ(builder_.BuildReply(request, reply_), 0) << host;
    }
    EXPECT_EQ(positions_.size(), 3u);
}

TEST_F(MapReplyBuilderTest, ThePageCarriesTheSecretOfThisRun) {
    MapAssets assets = makeAssets();
    // The page holds kBridgeSecretMarker followed by 32 dashes, the place the secret is written
    // into.
    assets.openStreetMapPage =
        "<script>" + std::string(kBridgeSecretMarker) + std::string(32, '-') + "\";</script>";
    MapReplyBuilder first(assets), second(assets);
    first.setMapType(kMapTypeOpenStreetMap);
    second.setMapType(kMapTypeOpenStreetMap);
    EXPECT_EQ(first.secret().size(), kBridgeSecretLength);
    // Two builders made from the same assets get different secrets.
    EXPECT_NE(first.secret(), second.secret());
    std::string page;
    first.BuildReply(test::fromOwnPage("GET / HTTP/1.1\r\n\r\n", first.port()), page);
    EXPECT_EQ(test::secretOfPage(page), first.secret());
    // The page keeps its length, so the secret overwrites the dashes rather than being inserted.
    EXPECT_EQ(page.size(), kPageReplyHeader.size() + assets.openStreetMapPage.size());
}

TEST_F(MapReplyBuilderTest, APositionWhileBusyIsAnsweredBusy) {
    answer_ = PositionAnswer::Busy;
    // A Busy answer from the handler turns the usual 0 into kBusyReply, and the handler is still
    // called once.
    EXPECT_EQ(reply("GET /POSITION/35.170000/136.880000/3/120/ HTTP/1.1\r\n\r\n"),
              static_cast<int>(kBusyReply.size()));
    EXPECT_EQ(reply_, kBusyReply);
    EXPECT_EQ(positions_.size(), 1u);
}

}  // namespace
}  // namespace dl
