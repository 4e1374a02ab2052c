/*
 * Builds the sample card each catalogue test runs against and changes it in place. The constructor
 * makes a temporary folder, takes its "card" subfolder as the root and writes a sample card there,
 * keeping the plan it was built from. The lookup helpers find entry files through the four-digit
 * "NNNN," name prefix. The mutation helpers resize, overwrite or remove parts of the written card.
 * Two free helpers cut paths down to file names and write a card that has a second log.
 */
#include "CardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/FileSearch.h"

namespace dl::test {

namespace fs = std::filesystem;

// Relies on the header's member order: dir_ is built before root_ takes a path from it, and root_
// is set before makeSampleCard writes into it.
SampleCard::SampleCard(const samplecard::SampleCardOptions& options)
    : root_(dir_.file("card")), plan_(samplecard::makeSampleCard(root_, options)) {}

std::string SampleCard::entryFile(const std::string& relative, int number,
                                  const std::string& extension) const {
    char prefix[16];
    // Zero-pads to four digits, so entry 4 gives "0004," and matches names such as
    // "0004,2012.05.01.10.21.40.vdd".
    std::snprintf(prefix, sizeof prefix, "%04d,", number);
    auto found = findEntries(folder(relative), std::string(prefix) + "*" + extension);
    // EXPECT rather than ASSERT keeps the test running; with no match the caller gets an empty
    // path, and with several it gets the first one findEntries returned.
    EXPECT_EQ(found.size(), 1u) << relative << " " << number << extension;
    return found.empty() ? std::string() : found.front();
}

std::vector<std::string> SampleCard::files(const std::string& relative,
                                           const std::string& extension) const {
    // Only regular files are taken, and the sort gives callers a fixed order to compare against.
    auto found = findEntries(folder(relative), "*" + extension, EntryKind::File);
    std::sort(found.begin(), found.end());
    return found;
}

void SampleCard::removeFolder(const std::string& relative) const {
    fs::remove_all(folder(relative));
}

void SampleCard::emptyFolder(const std::string& relative) const {
    // Clears the folder's contents but keeps the folder, so the card's tree stays complete.
    for (const auto& entry : fs::directory_iterator(folder(relative)))
        fs::remove_all(entry.path());
}

void SampleCard::truncateTo(const std::string& path, size_t bytes) const {
    // Shrinks the file to the given size, or pads it with zero bytes if it is shorter.
    fs::resize_file(path, bytes);
}

void SampleCard::setByte(const std::string& path, size_t offset, uint8_t value) const {
    // Opening with in as well as out keeps the existing bytes; out alone would truncate the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(offset));
    file.put(char(value));
}

std::vector<std::string> fileNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(fileNameOf(path));
    return names;
}

bool writeTwoLogCard(const std::string& root) {
    samplecard::SampleCardOptions options;
    samplecard::CardPlan plan = samplecard::defaultCardPlan(options);
    // The first log's end in local milliseconds: its start plus its length in seconds times 1000.
    const int64_t firstEndMs =
        samplecard::localMillisOf(plan.logs[0].start) + plan.logs[0].durationSeconds * 1000LL;
    // The added log starts 60000 ms after the first one ends and lasts 60 s.
    plan.logs.push_back({2, samplecard::localTimeAt(firstEndMs + 60000), 60});
    return samplecard::writeCard(root, plan, options);
}

}  // namespace dl::test
