#pragma once
// The user's Ed25519 key that signs evidence packs, through OpenSSL. The private key lives
// in the user's data folder (created on first use, readable by the user alone); the public
// key goes into each pack, and its fingerprint (the SHA-256 of the key's DER form, as
// `openssl pkey -pubin -in signer.pub -outform DER | sha256sum` prints it) into the report.
// A signature is the plain 64 bytes of Ed25519 over a file's bytes, which
// `openssl pkeyutl -verify -pubin -inkey signer.pub -rawin -in FILE -sigfile FILE.sig`
// checks.

#include <memory>
#include <optional>
#include <string>

namespace dl {

class PackSigner {
  public:
    ~PackSigner();
    PackSigner(PackSigner&&) noexcept;
    PackSigner& operator=(PackSigner&&) noexcept;

    // The key in keyPath, made and stored there when the file does not exist; nullopt with a
    // one-line reason when it cannot be read, made or stored.
    static std::optional<PackSigner> openOrCreate(const std::string& keyPath, std::string& error);
    // Where the user's key is kept: "drivlook/evidence-signing-key.pem" in the user's data
    // folder; empty when there is none.
    static std::string defaultKeyPath();

    // The Ed25519 signature of bytes (64 bytes); empty when signing failed.
    std::string sign(const std::string& bytes) const;
    // The public key as PEM (SubjectPublicKeyInfo).
    const std::string& publicKeyPem() const { return publicPem_; }
    // The SHA-256 of the public key's DER form, 64 lower-case hex digits.
    const std::string& fingerprint() const { return fingerprint_; }

  private:
    struct Key;
    explicit PackSigner(std::unique_ptr<Key> key);

    std::unique_ptr<Key> key_;
    std::string publicPem_;
    std::string fingerprint_;
};

// What a public key (PEM) says about a signature of bytes.
struct SignatureCheck {
    bool keyRead = false;  // the PEM holds an Ed25519 public key
    bool valid = false;    // the signature is the key's over the bytes
    std::string fingerprint;
};
SignatureCheck checkSignature(const std::string& publicKeyPem, const std::string& bytes,
                              const std::string& signature);

}  // namespace dl
