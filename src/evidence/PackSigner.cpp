/*
 * Holds the user's Ed25519 signing key through OpenSSL 3. openOrCreate either reads the PEM at the
 * key path or generates a key and stores it. The private constructor then derives the public PEM
 * and the fingerprint once, and the accessors return those. sign makes a one-shot Ed25519
 * signature. checkSignature stands apart: it reads any public PEM and verifies. All OpenSSL
 * objects are held in unique_ptrs with their free functions, so every early return releases them.
 */
#include "evidence/PackSigner.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>

#include "platform/FileSearch.h"
#include "platform/Sha256.h"
#include "platform/UserFolders.h"

namespace dl {

namespace {

namespace fs = std::filesystem;

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// BIO_new_mem_buf makes a read-only view over the string's bytes without copying, so the string
// must outlive the returned BIO.
BioPtr memoryBio(const std::string& bytes) {
    return BioPtr(BIO_new_mem_buf(bytes.data(), int(bytes.size())), BIO_free);
}

// The pointer from BIO_get_mem_data points into the BIO's own buffer. It is copied out here,
// before the BIO is freed.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, size_t(size)) : std::string();
}

// A null key gives false, so a failed PEM read and a key of another type take the same path.
bool isEd25519(const EVP_PKEY* key) {
    return key && EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519;
}

std::string publicPemOf(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) return {};
    return bioText(bio.get());
}

// With der starting as null, i2d_PUBKEY allocates the SubjectPublicKeyInfo DER, which is freed
// after hashing. This is the same bytes that "openssl pkey -pubin -outform DER" prints.
std::string fingerprintOf(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    int size = i2d_PUBKEY(key, &der);
    if (size <= 0) return {};
    Sha256 digest;
    digest.update(der, size_t(size));
    OPENSSL_free(der);
    return digest.hex();
}

// Returns a null key with error set: the path prefixed to the read error, or a note that the file
// is not an Ed25519 private key.
KeyPtr readPrivateKey(const std::string& path, std::string& error) {
    std::optional<std::string> pem = readFileBytes(path, error);
    if (!pem) {
        error = path + ": " + error;
        return KeyPtr(nullptr, EVP_PKEY_free);
    }
    BioPtr bio = memoryBio(*pem);
    // No password callback is given, which matches the unencrypted PEM that storePrivateKey
    // writes.
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!isEd25519(key.get())) {
        error = path + ": not an Ed25519 private key";
        key.reset();
    }
    return key;
}

// Writes the new key readable by the user alone, under a temporary name first, so that a
// failed write never leaves half a key where the next run would read it.
bool storePrivateKey(EVP_PKEY* key, const std::string& path, std::string& error) {
    BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        error = "the new signing key could not be written out";
        return false;
    }
    std::error_code code;
    fs::path folder = fs::path(path).parent_path();
    fs::create_directories(folder, code);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The permissions are narrowed before any key bytes are written; their error code is
        // checked together with the stream state at 411.
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, code);
        out << bioText(bio.get());
        out.close();
        if (!out || code) {
            fs::remove(temporary, code);
            error = path + ": the signing key could not be stored";
            return false;
        }
    }
    // Only a fully written file is renamed onto the key path. Any failure removes the temporary
    // file.
    fs::rename(temporary, path, code);
    if (code) {
        fs::remove(temporary, code);
        error = path + ": " + code.message();
        return false;
    }
    return true;
}

}  // namespace

struct PackSigner::Key {
    KeyPtr key{nullptr, EVP_PKEY_free};
};

// Expects a non-null key; openOrCreate only calls it with one. An empty PEM or fingerprint means
// derivation failed and is caught by the caller.
PackSigner::PackSigner(std::unique_ptr<Key> key) : key_(std::move(key)) {
    publicPem_ = publicPemOf(key_->key.get());
    fingerprint_ = fingerprintOf(key_->key.get());
}

PackSigner::~PackSigner() = default;
PackSigner::PackSigner(PackSigner&&) noexcept = default;
PackSigner& PackSigner::operator=(PackSigner&&) noexcept = default;

std::string PackSigner::defaultKeyPath() {
    const std::string data = userDataFolder();
    // An empty path here makes openOrCreate fail with its "no user data folder" message.
    return data.empty() ? std::string() : joinPath(data, "drivlook/evidence-signing-key.pem");
}

std::optional<PackSigner> PackSigner::openOrCreate(const std::string& keyPath, std::string& error) {
    if (keyPath.empty()) {
        error = "no user data folder for the signing key (set HOME or XDG_DATA_HOME)";
        return std::nullopt;
    }
    auto key = std::make_unique<Key>();
    // An existing file is only ever read: if it is unreadable or not Ed25519, that is an error,
    // and no new key is made over it.
    if (isRegularFile(keyPath)) {
        key->key = readPrivateKey(keyPath, error);
    } else {
        key->key = KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
        if (!key->key) error = "no Ed25519 key could be made";
        // A key that could not be stored is dropped, so no pack is signed with a key that would be
        // lost.
        if (key->key && !storePrivateKey(key->key.get(), keyPath, error)) key->key.reset();
    }
    if (!key->key) return std::nullopt;
    PackSigner signer(std::move(key));
    if (signer.publicPem_.empty() || signer.fingerprint_.empty()) {
        error = keyPath + ": the public key could not be read from the signing key";
        return std::nullopt;
    }
    return signer;
}

// Ed25519 takes no digest, hence the null one at init. The first EVP_DigestSign call with a null
// buffer reports the size (64), the second writes the signature. Any failure returns an empty
// string.
std::string PackSigner::sign(const std::string& bytes) const {
    MdContextPtr context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_->key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        return {};
    std::string signature(size, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        return {};
    signature.resize(size);
    return signature;
}

// keyRead is set and the fingerprint filled only for an Ed25519 public key. valid needs the verify
// call to return exactly 1, so an empty or wrong-length signature leaves it false.
SignatureCheck checkSignature(const std::string& publicKeyPem, const std::string& bytes,
                              const std::string& signature) {
    SignatureCheck check;
    BioPtr bio = memoryBio(publicKeyPem);
    KeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!isEd25519(key.get())) return check;
    check.keyRead = true;
    check.fingerprint = fingerprintOf(key.get());
    MdContextPtr context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    check.valid =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size()) == 1;
    return check;
}

}  // namespace dl
