/*
 * Builds README.txt as plain text from the subject's title, stretch and event moment, the signer's
 * fingerprint, and whether a redacted video exists. Everything else is fixed text describing the
 * pack's layout and the manual checks with sha256sum and openssl.
 */
#include "evidence/PackReadme.h"

#include "evidence/ReportContent.h"

namespace dl {

std::string packReadme(const EvidenceSubject& subject, const std::string& fingerprint,
                       bool redacted) {
    // The times go through recorderTimeText and are labelled as recorder clock; no GPS offset is
    // applied to them here.
    std::string text =
        "Evidence pack written by Drivlook\n"
        "=================================\n\n"
        "Entry:        " +
        subject.entryTitle +
        "\n"
        "Stretch:      " +
        recorderTimeText(subject.startMs) + " to " + recorderTimeText(subject.endMs) +
        " (recorder clock)\n"
        "Event moment: " +
        recorderTimeText(subject.eventMs) +
        " (recorder clock)\n\n"
        "What is where\n"
        "-------------\n"
        "originals/       The recorder's own files of the stretch, copied byte for byte from the\n"
        "                 card and kept in the card's folders: each camera's index (.vdx) and\n"
        "                 data (.vdd) files, the sound's (.adx, .add), the GPS and G-sensor logs\n"
        "                 that cover the stretch (log/) and the recorder's settings\n"
        "                 (config/set.ini).\n"
        "video/cameras.mp4\n"
        "                 Every camera in one picture with the recorder's overlay (time, speed,\n"
        "                 position) and the sound; H.264/AAC, plays in any browser or player.\n";
    // The redacted video is listed only when redacted is true.
    if (redacted)
        text +=
            "video/cameras-redacted.mp4\n"
            "                 The same with regions hidden (faces, number plates). The originals\n"
            "                 and video/cameras.mp4 are not redacted.\n";
    // The fingerprint is inserted verbatim as the value step 3 must print. Step 2 uses -rawin
    // because an Ed25519 signature is over the file's raw bytes. The sed in step 4 keeps only the
    // SHA256SUMS lines whose path starts with "originals/", drops that prefix after the two-space
    // separator, and so checks the same digests against the card's own folder.
    text +=
        "report.pdf       The entry, its times and the recorder clock checked against GPS, the\n"
        "                 place on a map, a still of each camera at the event moment, the\n"
        "                 G-sensor graph, speed and signals around it, and the SHA-256 of\n"
        "                 every file.\n"
        "README.txt       This text.\n"
        "signer.pub       The public key of whoever made the pack (Ed25519, PEM).\n"
        "SHA256SUMS       The SHA-256 of every file above.\n"
        "SHA256SUMS.sig   The Ed25519 signature of SHA256SUMS.\n\n"
        "How to check it\n"
        "---------------\n"
        "In this folder:\n\n"
        "1. No file was changed:\n"
        "     sha256sum -c SHA256SUMS\n"
        "   Every line must end in OK. A file that is not in the list was added later.\n\n"
        "2. The list is the signer's:\n"
        "     openssl pkeyutl -verify -pubin -inkey signer.pub -rawin -in SHA256SUMS "
        "-sigfile SHA256SUMS.sig\n"
        "   It must print \"Signature Verified Successfully\" (OpenSSL 3).\n\n"
        "3. The key is the one you expect:\n"
        "     openssl pkey -pubin -in signer.pub -outform DER | sha256sum\n"
        "   must print the fingerprint that the sender gave you, the one in the report:\n"
        "     " +
        fingerprint +
        "\n\n"
        "4. The originals are the card's: in the card's folder,\n"
        "     sed -n 's#  originals/#  #p' PACK/SHA256SUMS | sha256sum -c\n\n"
        "drivlook-cli verify PACK does 1 and 2 and names every changed, missing or added file.\n";
    // The result ends with a newline after the last sentence.
    return text;
}

}  // namespace dl
