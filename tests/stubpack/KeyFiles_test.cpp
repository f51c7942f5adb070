// Key files and DER signatures: round trips, the files OpenSSL writes read
// by us and ours read by OpenSSL, and the refusal of every kind of wrong or
// damaged input with its one-line reason.
#include "KeyFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OpensslTestSupport.h"
#include "StubpackTestSupport.h"

namespace orvane::stubpack {
namespace {

using p256::Bytes32;
using p256::PublicKey;
using p256::Signature;

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex += digits[static_cast<uint8_t>(c) >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

std::string Unhex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// Base64 in one line, written here apart from the product's encoder.
std::string Base64(const std::string& der) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < der.size(); i += 3) {
    uint32_t group = 0;
    for (size_t j = 0; j < 3; ++j)
      group = group << 8 | (i + j < der.size() ? static_cast<uint8_t>(der[i + j]) : 0);
    const size_t present = der.size() - i < 3 ? der.size() - i : 3;
    for (size_t j = 0; j < 4; ++j)
      text += j <= present ? digits[(group >> (18 - 6 * j)) & 63] : '=';
  }
  return text;
}

// PEM of arbitrary bytes, for files no tool would write (one line of
// base64, which readers must take as well).
std::string PemOf(const std::string& label, const std::string& der) {
  return "-----BEGIN " + label + "-----\n" + Base64(der) + "\n-----END " + label + "-----\n";
}

Bytes32 Number(uint8_t fill, uint8_t last) {
  Bytes32 bytes;
  bytes.fill(fill);
  bytes[31] = last;
  return bytes;
}

struct KeyPair {
  Bytes32 d;
  PublicKey q;
};

KeyPair KnownPair() {
  KeyPair pair;
  pair.d = Number(0x5a, 0x17);
  EXPECT_TRUE(p256::PublicKeyOf(pair.d, pair.q));
  return pair;
}

const Bytes32 kN{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17,
                 0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};

// The inner ECPrivateKey of OpenSSL's "EC PRIVATE KEY" for `pair`, with or
// without the curve and the public key.
std::string EcPrivateKeyDer(const KeyPair& pair, bool withCurve, bool withPublic) {
  std::string body = Unhex("020101") + Unhex("0420") + std::string(pair.d.begin(), pair.d.end());
  if (withCurve)
    body += Unhex("a00a06082a8648ce3d030107");
  if (withPublic) {
    body += Unhex("a14403420004") + std::string(pair.q.x.begin(), pair.q.x.end()) +
            std::string(pair.q.y.begin(), pair.q.y.end());
  }
  return Unhex("30") + static_cast<char>(body.size()) + body;
}

// The same with the public key compressed, its y parity possibly flipped.
std::string CompressedEcPrivateKeyDer(const KeyPair& pair, bool flipParity) {
  const uint8_t prefix = static_cast<uint8_t>(0x02 | ((pair.q.y[31] & 1) ^ (flipParity ? 1 : 0)));
  const std::string body =
      Unhex("020101") + Unhex("0420") + std::string(pair.d.begin(), pair.d.end()) +
      Unhex("a00a06082a8648ce3d030107") + Unhex("a124032200") + static_cast<char>(prefix) +
      std::string(pair.q.x.begin(), pair.q.x.end());
  return Unhex("30") + static_cast<char>(body.size()) + body;
}

TEST(StubpackKeyFiles, ReadsBackWhatItWrites) {
  const KeyPair pair = KnownPair();
  const std::string privatePem = PrivateKeyPem(pair.d, pair.q);
  // OpenSSL's PKCS #8 layout, in lines of 64 digits.
  const std::string der =
      Unhex("308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420") +
      std::string(pair.d.begin(), pair.d.end()) + Unhex("a14403420004") +
      std::string(pair.q.x.begin(), pair.q.x.end()) + std::string(pair.q.y.begin(), pair.q.y.end());
  const std::string digits = Base64(der);
  ASSERT_EQ(digits.size(), 184u);
  EXPECT_EQ(privatePem, "-----BEGIN PRIVATE KEY-----\n" + digits.substr(0, 64) + "\n" +
                            digits.substr(64, 64) + "\n" + digits.substr(128) +
                            "\n-----END PRIVATE KEY-----\n");
  KeyPair read;
  std::string error;
  ASSERT_TRUE(ReadPrivateKeyPem(privatePem, read.d, read.q, error)) << error;
  EXPECT_EQ(read.d, pair.d);
  EXPECT_EQ(read.q.x, pair.q.x);
  EXPECT_EQ(read.q.y, pair.q.y);

  const std::string publicDer = PublicKeyDer(pair.q);
  EXPECT_EQ(publicDer.size(), 91u);
  // The fixed prefix of a P-256 SubjectPublicKeyInfo, then the point.
  EXPECT_EQ(Hex(publicDer.substr(0, 26)), "3059301306072a8648ce3d020106082a8648ce3d030107034200");
  EXPECT_EQ(publicDer.substr(26), '\x04' + std::string(pair.q.x.begin(), pair.q.x.end()) +
                                      std::string(pair.q.y.begin(), pair.q.y.end()));
  PublicKey readPublic;
  ASSERT_TRUE(ReadPublicKeyPem(PublicKeyPem(pair.q), readPublic, error)) << error;
  EXPECT_EQ(readPublic.x, pair.q.x);
  EXPECT_EQ(readPublic.y, pair.q.y);
}

TEST(StubpackKeyFiles, ReadsOtherFormsOfTheSameKey) {
  const KeyPair pair = KnownPair();
  const std::string sec1 = EcPrivateKeyDer(pair, true, true);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"EC PRIVATE KEY", PemOf("EC PRIVATE KEY", sec1)},
      {"after EC PARAMETERS and text", "a comment\n" +
                                           PemOf("EC PARAMETERS", Unhex("06082a8648ce3d030107")) +
                                           PemOf("EC PRIVATE KEY", sec1)},
      {"EC PRIVATE KEY without its public key",
       PemOf("EC PRIVATE KEY", EcPrivateKeyDer(pair, true, false))},
      {"EC PRIVATE KEY with its public key compressed",
       PemOf("EC PRIVATE KEY", CompressedEcPrivateKeyDer(pair, false))},
      {"PKCS #8 with CRLF lines",
       [&] {
         std::string text;
         for (char c : PrivateKeyPem(pair.d, pair.q))
           text += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return text;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyPair read;
    std::string error;
    ASSERT_TRUE(ReadPrivateKeyPem(c.text, read.d, read.q, error)) << error;
    EXPECT_EQ(read.d, pair.d);
    EXPECT_EQ(read.q.x, pair.q.x);
    EXPECT_EQ(read.q.y, pair.q.y);
  }
}

TEST(StubpackKeyFiles, RefusesBrokenOrForeignPrivateKeys) {
  const KeyPair pair = KnownPair();
  const std::string good = PrivateKeyPem(pair.d, pair.q);
  // OpenSSL's layout of the same key; every case below changes one thing.
  const std::string der =
      Unhex("308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420") +
      std::string(pair.d.begin(), pair.d.end()) + Unhex("a14403420004") +
      std::string(pair.q.x.begin(), pair.q.x.end()) + std::string(pair.q.y.begin(), pair.q.y.end());
  {
    KeyPair read;
    std::string error;
    ASSERT_TRUE(ReadPrivateKeyPem(PemOf("PRIVATE KEY", der), read.d, read.q, error)) << error;
  }
  KeyPair other;
  other.d = Number(0x33, 0x01);
  ASSERT_TRUE(p256::PublicKeyOf(other.d, other.q));
  std::string badDigit = good;
  badDigit[40] = '*';
  std::string longLength = der;
  longLength.replace(1, 2, Unhex("84ffffffff"));
  std::string otherVersion = der;
  otherVersion[5] = 2;
  // The algorithm { rsaEncryption, NULL } in place of { id-ecPublicKey, prime256v1 }.
  std::string rsa = der;
  rsa.replace(6, 21, Unhex("300d06092a864886f70d0101010500"));
  rsa[2] = static_cast<char>(0x87 - 21 + 15);
  // The curve 1.2.840.10045.3.1.1 (P-192), an OID of the same length.
  std::string p192 = der;
  p192[26] = 0x01;

  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "no PEM private key found"},
      {"only a public key", PublicKeyPem(pair.q), "no PEM private key found"},
      {"no END line", good.substr(0, good.find("-----END")), "has no END line"},
      {"bad base64", badDigit, "bad base64"},
      {"base64 cut short", good.substr(0, 61) + "\n-----END PRIVATE KEY-----\n", "bad base64"},
      {"truncated DER", PemOf("PRIVATE KEY", der.substr(0, der.size() - 3)), "not valid DER"},
      {"trailing bytes", PemOf("PRIVATE KEY", der + std::string(1, '\0')), "not valid DER"},
      {"length beyond the data", PemOf("PRIVATE KEY", longLength), "not valid DER"},
      {"unknown version", PemOf("PRIVATE KEY", otherVersion), "unknown version"},
      {"another curve", PemOf("PRIVATE KEY", p192),
       "not a P-256 key (curve P-192, 1.2.840.10045.3.1.1)"},
      {"an RSA algorithm", PemOf("PRIVATE KEY", rsa), "not an EC key (algorithm RSA"},
      {"an RSA PRIVATE KEY block", PemOf("RSA PRIVATE KEY", der), "not an EC key"},
      {"encrypted PKCS #8", PemOf("ENCRYPTED PRIVATE KEY", der), "must be unencrypted"},
      {"encrypted EC PRIVATE KEY",
       "-----BEGIN EC PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-256-CBC,00\n\n" +
           Base64(EcPrivateKeyDer(pair, true, true)) + "\n-----END EC PRIVATE KEY-----\n",
       "must be unencrypted"},
      {"d = 0", PrivateKeyPem(Bytes32{}, pair.q), "out of range"},
      {"d = n", PrivateKeyPem(kN, pair.q), "out of range"},
      {"another key's public key", PrivateKeyPem(pair.d, other.q), "does not belong"},
      {"the compressed public key's other y",
       PemOf("EC PRIVATE KEY", CompressedEcPrivateKeyDer(pair, true)), "does not belong"},
      {"EC PRIVATE KEY naming no curve",
       PemOf("EC PRIVATE KEY", EcPrivateKeyDer(pair, false, true)), "does not name its curve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyPair read;
    std::string error;
    EXPECT_FALSE(ReadPrivateKeyPem(c.text, read.d, read.q, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(StubpackKeyFiles, RefusesBrokenOrForeignPublicKeys) {
  const KeyPair pair = KnownPair();
  const std::string der = PublicKeyDer(pair.q);
  std::string offCurve = der;
  offCurve.back() ^= 1;
  // The BIT STRING holds 0x02 or 0x03 || x: 32 bytes shorter.
  std::string compressed = der.substr(0, 26);
  compressed[1] = 0x39;
  compressed[24] = 0x22;
  compressed += static_cast<char>(0x02 | (pair.q.y[31] & 1));
  compressed += std::string(pair.q.x.begin(), pair.q.x.end());
  std::string unusedBits = der;
  unusedBits[25] = 1;
  // The digit before "==" carries 2 bits of the last byte and 4 bits that
  // must be zero.
  const std::string pem = PemOf("PUBLIC KEY", der);
  const size_t padding = pem.find("==");
  std::string strayBits = pem;
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  strayBits[padding - 1] = digits[digits.find(pem[padding - 1]) | 1];

  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "no PEM public key found"},
      {"only a private key", PrivateKeyPem(pair.d, pair.q), "no PEM public key found"},
      {"off the curve", PemOf("PUBLIC KEY", offCurve), "not a point of the P-256 curve"},
      {"compressed", PemOf("PUBLIC KEY", compressed), "compressed"},
      {"unused bits in the point", PemOf("PUBLIC KEY", unusedBits), "not valid DER"},
      {"truncated", PemOf("PUBLIC KEY", der.substr(0, 90)), "not valid DER"},
      {"trailing bytes", PemOf("PUBLIC KEY", der + "\x05"), "not valid DER"},
      {"bad base64", PemOf("PUBLIC KEY", der).replace(30, 1, "!"), "bad base64"},
      // 91 bytes end in a group of one byte and two "=".
      {"padding left out", std::string(pem).replace(padding, 2, ""), "bad base64"},
      {"padding doubled", std::string(pem).replace(padding, 2, "===="), "bad base64"},
      {"text after the padding", std::string(pem).replace(padding, 2, "==AA"), "bad base64"},
      {"bits beyond the last byte", strayBits, "bad base64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicKey q;
    std::string error;
    EXPECT_FALSE(ReadPublicKeyPem(c.text, q, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// --- signatures ---------------------------------------------------------------

TEST(StubpackKeyFiles, EncodesSignaturesAsMinimalDer) {
  struct Case {
    const char* name;
    Bytes32 r, s;
    const char* der;
  };
  const Case cases[] = {
      {"small numbers", Number(0, 1), Number(0, 0x7f), "300602010102017f"},
      {"a high bit needs a zero in front", Number(0, 0x80), Number(0, 0xff),
       "300802020080020200ff"},
      {"full width, high bit", Number(0xff, 0xfe), Number(0x7f, 0x01),
       "3045022100fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffe"
       "02207f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Signature rs;
    std::copy(c.r.begin(), c.r.end(), rs.begin());
    std::copy(c.s.begin(), c.s.end(), rs.begin() + 32);
    const std::string der = SignatureToDer(rs);
    EXPECT_EQ(Hex(der), c.der);
    Signature back{};
    ASSERT_TRUE(SignatureFromDer(der, back));
    EXPECT_EQ(back, rs);
  }
}

TEST(StubpackKeyFiles, RefusesLaxOrBrokenSignatureDer) {
  const std::string intR = "020101", intS = "020102";
  struct Case {
    const char* name;
    std::string hex;
  };
  const Case cases[] = {
      {"empty", ""},
      {"a set, not a sequence", "3106" + intR + intS},
      {"a bit string for r", "300603010102" + intS.substr(2)},
      {"one integer", "3003" + intR},
      {"three integers", "3009" + intR + intS + intS},
      {"a byte after the sequence", "3006" + intR + intS + "00"},
      {"the sequence longer than the data", "3007" + intR + intS},
      {"long length form for a short length", "308106" + intR + intS},
      {"indefinite length", "3080" + intR + intS + "0000"},
      {"length overflow", "3084ffffffff" + intR + intS},
      {"an integer's length overflow", "300a0284ffffffff01" + intS},
      {"an empty integer", "30050200" + intS},
      {"a negative integer", "3006020181" + intS},
      {"an unneeded leading zero", "300702020001" + intS},
      {"33 bytes of number",
       "302502210101010101010101010101010101010101010101010101010101010101010101" + intS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Signature rs{};
    EXPECT_FALSE(SignatureFromDer(Unhex(c.hex), rs));
  }
}

// --- random keys ----------------------------------------------------------------

TEST(StubpackKeyFiles, GeneratesDistinctValidKeys) {
  std::vector<Bytes32> keys;
  for (int i = 0; i < 3; ++i) {
    KeyPair pair;
    std::string error;
    ASSERT_TRUE(GenerateKey(pair.d, pair.q, error)) << error;
    EXPECT_TRUE(p256::ValidPrivateKey(pair.d));
    PublicKey derived;
    ASSERT_TRUE(p256::PublicKeyOf(pair.d, derived));
    EXPECT_EQ(derived.x, pair.q.x);
    EXPECT_EQ(derived.y, pair.q.y);
    for (const Bytes32& earlier : keys)
      EXPECT_NE(earlier, pair.d);
    keys.push_back(pair.d);
  }
}

// --- OpenSSL ------------------------------------------------------------------

TEST(StubpackKeyFiles, OpensslAndWeReadEachOthersKeys) {
  if (!test::HaveOpenssl())
    GTEST_SKIP() << "openssl is not installed";
  test::TempDir dir;
  const std::string ours = dir / "ours.pem", pub = dir / "pub.pem", out = dir / "out.pem";

  // Ours, read by OpenSSL, which derives the same public key.
  KeyPair pair;
  std::string error;
  ASSERT_TRUE(GenerateKey(pair.d, pair.q, error)) << error;
  test::WriteBytes(ours, PrivateKeyPem(pair.d, pair.q));
  test::WriteBytes(pub, PublicKeyPem(pair.q));
  EXPECT_TRUE(test::Openssl("pkey -in " + ours + " -noout"));
  EXPECT_TRUE(test::Openssl("pkey -pubin -in " + pub + " -noout"));
  ASSERT_TRUE(test::Openssl("pkey -in " + ours + " -pubout -out " + out));
  EXPECT_EQ(test::ReadBytes(out), PublicKeyPem(pair.q));

  // OpenSSL's, in both of its forms, read by us.
  struct Case {
    const char* name;
    const char* command;  // writes the key to the file named last
  };
  const Case cases[] = {
      {"genpkey", "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out"},
      {"ecparam -genkey", "ecparam -name prime256v1 -genkey -out"},
      {"ecparam -genkey -noout", "ecparam -name prime256v1 -genkey -noout -out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string theirs = dir / "theirs.pem";
    ASSERT_TRUE(test::Openssl(std::string(c.command) + " " + theirs));
    ASSERT_TRUE(test::Openssl("pkey -in " + theirs + " -pubout -out " + out));
    KeyPair read;
    ASSERT_TRUE(ReadPrivateKeyPem(test::ReadBytes(theirs), read.d, read.q, error)) << error;
    PublicKey theirPublic;
    ASSERT_TRUE(ReadPublicKeyPem(test::ReadBytes(out), theirPublic, error)) << error;
    EXPECT_EQ(read.q.x, theirPublic.x);
    EXPECT_EQ(read.q.y, theirPublic.y);
    EXPECT_EQ(PublicKeyPem(read.q), test::ReadBytes(out));
    // Rewritten by us as PKCS #8, OpenSSL's own PKCS #8 text comes out.
    ASSERT_TRUE(test::Openssl("pkey -in " + theirs + " -out " + out));
    EXPECT_EQ(PrivateKeyPem(read.d, read.q), test::ReadBytes(out));
  }
}

TEST(StubpackKeyFiles, RefusesOpensslKeysThatAreNotPlainP256) {
  if (!test::HaveOpenssl())
    GTEST_SKIP() << "openssl is not installed";
  test::TempDir dir;
  const std::string key = dir / "key.pem";
  struct Case {
    const char* name;
    const char* command;  // writes the file named last
    const char* error;
  };
  const Case cases[] = {
      {"P-384", "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out",
       "not a P-256 key (curve P-384, 1.3.132.0.34)"},
      {"P-384, EC PRIVATE KEY", "ecparam -name secp384r1 -genkey -noout -out",
       "not a P-256 key (curve P-384"},
      {"RSA", "genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out",
       "not an EC key (algorithm RSA"},
      {"Ed25519", "genpkey -algorithm ED25519 -out", "not an EC key (algorithm 1.3.101.112)"},
      {"encrypted",
       "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -aes256 -pass pass:x -out",
       "must be unencrypted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::Openssl(std::string(c.command) + " " + key));
    KeyPair read;
    std::string error;
    EXPECT_FALSE(ReadPrivateKeyPem(test::ReadBytes(key), read.d, read.q, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  // Public keys of other curves and kinds.
  const std::string pub = dir / "pub.pem";
  const Case publicCases[] = {
      {"P-384", "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out", "not a P-256 key"},
      {"RSA", "genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out", "not an EC key"},
  };
  for (const Case& c : publicCases) {
    SCOPED_TRACE(std::string("public ") + c.name);
    ASSERT_TRUE(test::Openssl(std::string(c.command) + " " + key));
    ASSERT_TRUE(test::Openssl("pkey -in " + key + " -pubout -out " + pub));
    PublicKey q;
    std::string error;
    EXPECT_FALSE(ReadPublicKeyPem(test::ReadBytes(pub), q, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace orvane::stubpack
