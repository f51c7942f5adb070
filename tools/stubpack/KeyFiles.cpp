// KeyFiles: PEM and DER reading and writing for P-256 keys and ECDSA
// signatures, and the system's random bytes.
#include "KeyFiles.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "package/UpdateSignature.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orvane::stubpack {
namespace {

// DER tags.
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kBitString = 0x03;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kObjectId = 0x06;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kContext0 = 0xa0;  // [0], constructed
constexpr uint8_t kContext1 = 0xa1;  // [1], constructed
constexpr uint8_t kContext1Primitive = 0x81;

// Object identifiers, DER content bytes.
constexpr std::string_view kEcPublicKeyOid("\x2a\x86\x48\xce\x3d\x02\x01", 7);  // 1.2.840.10045.2.1
constexpr std::string_view kP256Oid("\x2a\x86\x48\xce\x3d\x03\x01\x07", 8);  // 1.2.840.10045.3.1.7

constexpr size_t kPointSize = 65;  // 0x04 || x || y

// --- base64 -----------------------------------------------------------------

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Lines(std::string_view bytes) {
  std::string text, line;
  auto put = [&](uint32_t group, int digits) {
    for (int i = 0; i < 4; ++i) {
      line += i < digits ? kBase64Digits[(group >> (18 - 6 * i)) & 63] : '=';
      if (line.size() == 64) {
        text += line + "\n";
        line.clear();
      }
    }
  };
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    put(uint32_t{static_cast<uint8_t>(bytes[at])} << 16 |
            uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8 |
            static_cast<uint8_t>(bytes[at + 2]),
        4);
  }
  if (bytes.size() - at == 1)
    put(uint32_t{static_cast<uint8_t>(bytes[at])} << 16, 2);
  else if (bytes.size() - at == 2)
    put(uint32_t{static_cast<uint8_t>(bytes[at])} << 16 |
            uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8,
        3);
  if (!line.empty())
    text += line + "\n";
  return text;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

// Strict: whitespace between digits is ignored; padding only at the end and
// only as much as the last group needs; unused bits must be zero.
bool DecodeBase64(std::string_view text, std::string& bytes) {
  bytes.clear();
  uint32_t group = 0;
  int digits = 0, padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
      continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = Base64Value(c);
    if (value < 0 || padding > 0)
      return false;
    group = group << 6 | static_cast<uint32_t>(value);
    if (++digits == 4) {
      bytes += static_cast<char>(group >> 16);
      bytes += static_cast<char>(group >> 8);
      bytes += static_cast<char>(group);
      group = 0;
      digits = 0;
    }
  }
  if (digits == 0)
    return padding == 0;
  if (digits == 1 || digits + padding != 4)
    return false;
  if (digits == 2) {
    if ((group & 0xf) != 0)
      return false;
    bytes += static_cast<char>(group >> 4);
  } else {
    if ((group & 0x3) != 0)
      return false;
    bytes += static_cast<char>(group >> 10);
    bytes += static_cast<char>(group >> 2);
  }
  return true;
}

// --- PEM --------------------------------------------------------------------

std::string Pem(std::string_view label, std::string_view der) {
  std::string text = "-----BEGIN " + std::string(label) + "-----\n";
  text += Base64Lines(der);
  text += "-----END " + std::string(label) + "-----\n";
  return text;
}

struct PemBlock {
  std::string_view label;
  std::string_view body;  // between the BEGIN and the END line
};

// Walks the PEM blocks of a text; text outside the blocks is ignored, as
// OpenSSL does.
class PemBlocks {
 public:
  explicit PemBlocks(std::string_view text) : rest_(text) {}

  // False at the end of the text, or with `error` set for a block without
  // its END line.
  bool Next(PemBlock& block, std::string& error) {
    static constexpr std::string_view kBegin = "-----BEGIN ";
    static constexpr std::string_view kDashes = "-----";
    for (;;) {
      const size_t begin = rest_.find(kBegin);
      if (begin == std::string_view::npos)
        return false;
      rest_ = rest_.substr(begin + kBegin.size());
      const size_t labelEnd = rest_.find(kDashes);
      const size_t lineEnd = rest_.find('\n');
      if (labelEnd == std::string_view::npos ||
          (lineEnd != std::string_view::npos && lineEnd < labelEnd))
        continue;
      block.label = rest_.substr(0, labelEnd);
      rest_ = rest_.substr(labelEnd + kDashes.size());
      const std::string end = "-----END " + std::string(block.label) + "-----";
      const size_t endAt = rest_.find(end);
      if (endAt == std::string_view::npos) {
        error = "the PEM block \"" + std::string(block.label) + "\" has no END line";
        return false;
      }
      block.body = rest_.substr(0, endAt);
      rest_ = rest_.substr(endAt + end.size());
      return true;
    }
  }

 private:
  std::string_view rest_;
};

// --- DER --------------------------------------------------------------------

std::string_view View(const uint8_t* bytes, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(bytes), size);
}

std::string Tlv(uint8_t tag, std::string_view content) {
  std::string der(1, static_cast<char>(tag));
  if (content.size() < 0x80) {
    der += static_cast<char>(content.size());
  } else if (content.size() <= 0xff) {
    der += '\x81';
    der += static_cast<char>(content.size());
  } else {
    der += '\x82';
    der += static_cast<char>(content.size() >> 8);
    der += static_cast<char>(content.size());
  }
  der += content;
  return der;
}

std::string Tlv(uint8_t tag, std::initializer_list<std::string_view> parts) {
  std::string content;
  for (std::string_view part : parts)
    content += part;
  return Tlv(tag, content);
}

// Reads DER elements one after another from a piece of bytes. Only what
// these files use is accepted: one-byte tags and definite, minimal lengths.
class DerReader {
 public:
  explicit DerReader(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }
  std::string_view Rest() const { return rest_; }
  bool NextIs(uint8_t tag) const { return !rest_.empty() && static_cast<uint8_t>(rest_[0]) == tag; }

  bool Read(uint8_t tag, std::string_view& content) {
    if (!NextIs(tag) || rest_.size() < 2)
      return false;
    size_t length = static_cast<uint8_t>(rest_[1]);
    size_t header = 2;
    if (length >= 0x80) {
      const size_t count = length & 0x7f;
      // 0x80 is the indefinite form; more than 4 length bytes cannot fit here.
      if (count == 0 || count > 4 || rest_.size() < 2 + count || rest_[2] == 0)
        return false;
      length = 0;
      for (size_t i = 0; i < count; ++i)
        length = length << 8 | static_cast<uint8_t>(rest_[2 + i]);
      if (length < 0x80)
        return false;  // the short form was due
      header += count;
    }
    if (length > rest_.size() - header)
      return false;
    content = rest_.substr(header, length);
    rest_ = rest_.substr(header + length);
    return true;
  }

  // Reads an element that must be the last one.
  bool ReadLast(uint8_t tag, std::string_view& content) { return Read(tag, content) && AtEnd(); }

 private:
  std::string_view rest_;
};

// An object identifier in dotted form, for messages.
std::string DottedOid(std::string_view content) {
  std::string text;
  uint64_t arc = 0;
  bool first = true;
  for (size_t i = 0; i < content.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(content[i]);
    if (arc > (UINT64_MAX >> 7))
      return "?";
    arc = arc << 7 | (byte & 0x7f);
    if (byte & 0x80) {
      if (i + 1 == content.size())
        return "?";
      continue;
    }
    if (first) {
      const uint64_t top = arc < 40 ? 0 : arc < 80 ? 1 : 2;
      text = std::to_string(top) + "." + std::to_string(arc - 40 * top);
      first = false;
    } else {
      text += "." + std::to_string(arc);
    }
    arc = 0;
  }
  return first ? "?" : text;
}

std::string CurveName(std::string_view oid) {
  const std::string dotted = DottedOid(oid);
  struct Known {
    const char* oid;
    const char* name;
  };
  static constexpr Known kKnown[] = {
      {"1.3.132.0.34", "P-384"},        {"1.3.132.0.35", "P-521"}, {"1.3.132.0.10", "secp256k1"},
      {"1.2.840.10045.3.1.1", "P-192"}, {"1.3.132.0.33", "P-224"},
  };
  for (const Known& known : kKnown) {
    if (dotted == known.oid)
      return std::string(known.name) + ", " + dotted;
  }
  return dotted;
}

// The curve named by ECParameters: only the named P-256 curve is taken.
bool CheckCurve(std::string_view parameters, std::string& error) {
  DerReader reader(parameters);
  std::string_view oid;
  if (!reader.ReadLast(kObjectId, oid)) {
    error = "not a P-256 key (its curve is not given by name)";
    return false;
  }
  if (oid != kP256Oid) {
    error = "not a P-256 key (curve " + CurveName(oid) + ")";
    return false;
  }
  return true;
}

// AlgorithmIdentifier { id-ecPublicKey, prime256v1 }.
bool CheckAlgorithm(std::string_view algorithm, std::string& error) {
  DerReader reader(algorithm);
  std::string_view oid;
  if (!reader.Read(kObjectId, oid)) {
    error = "the key is not valid DER";
    return false;
  }
  if (oid != kEcPublicKeyOid) {
    const std::string dotted = DottedOid(oid);
    error = "not an EC key (algorithm " +
            (dotted == "1.2.840.113549.1.1.1" ? std::string("RSA, ") : std::string()) + dotted +
            ")";
    return false;
  }
  return CheckCurve(reader.Rest(), error);
}

std::string AlgorithmDer() {
  return Tlv(kSequence, {Tlv(kObjectId, kEcPublicKeyOid), Tlv(kObjectId, kP256Oid)});
}

std::string PointBits(const p256::PublicKey& q) {
  std::string bits("\x00\x04", 2);
  bits += View(q.x.data(), q.x.size());
  bits += View(q.y.data(), q.y.size());
  return Tlv(kBitString, bits);
}

// The content of a BIT STRING holding a point; compressed points are
// returned as they are (0x02/0x03 || x) for the caller to compare.
bool ReadPoint(std::string_view bits, std::string_view& point) {
  if (bits.empty() || bits[0] != 0)
    return false;
  point = bits.substr(1);
  if (point.size() == kPointSize && point[0] == 0x04)
    return true;
  return point.size() == 33 && (point[0] == 0x02 || point[0] == 0x03);
}

bool SameAs(std::string_view point, const p256::PublicKey& q) {
  if (View(q.x.data(), q.x.size()) != point.substr(1, 32))
    return false;
  if (point[0] == 0x04)
    return View(q.y.data(), q.y.size()) == point.substr(33);
  return (q.y[31] & 1) == (point[0] & 1);
}

// RFC 5915 ECPrivateKey. `curveKnown` when the curve was named outside (by
// PKCS #8); otherwise the key must name it itself.
bool ReadEcPrivateKey(std::string_view der, bool curveKnown, p256::Bytes32& d, p256::PublicKey& q,
                      std::string& error) {
  static const std::string kMalformed = "the key is not valid DER";
  DerReader outer(der);
  std::string_view body, version, key;
  if (!outer.ReadLast(kSequence, body)) {
    error = kMalformed;
    return false;
  }
  DerReader reader(body);
  if (!reader.Read(kInteger, version) || !reader.Read(kOctetString, key)) {
    error = kMalformed;
    return false;
  }
  if (version != std::string_view("\x01", 1)) {
    error = "the EC private key has an unknown version";
    return false;
  }
  std::string_view parameters, publicBits, point;
  const bool hasParameters = reader.NextIs(kContext0);
  if (hasParameters && !reader.Read(kContext0, parameters)) {
    error = kMalformed;
    return false;
  }
  const bool hasPublicKey = reader.NextIs(kContext1);
  if (hasPublicKey) {
    std::string_view wrapped;
    if (!reader.Read(kContext1, wrapped) || !DerReader(wrapped).ReadLast(kBitString, publicBits)) {
      error = kMalformed;
      return false;
    }
  }
  if (!reader.AtEnd()) {
    error = kMalformed;
    return false;
  }
  // The curve first: a key of another curve is reported as such, not as a
  // point of the wrong size.
  if (hasParameters) {
    if (!CheckCurve(parameters, error))
      return false;
  } else if (!curveKnown) {
    error = "the EC private key does not name its curve";
    return false;
  }
  if (hasPublicKey && !ReadPoint(publicBits, point)) {
    error = kMalformed;
    return false;
  }
  // Always 32 bytes as OpenSSL writes it; shorter keys of old writers are
  // numbers without their leading zeros.
  if (key.empty() || key.size() > d.size()) {
    error = "not a P-256 key (the private key has " + std::to_string(key.size()) + " bytes)";
    return false;
  }
  d.fill(0);
  std::memcpy(d.data() + d.size() - key.size(), key.data(), key.size());
  if (!p256::PublicKeyOf(d, q)) {
    error = "the private key is out of range";
    return false;
  }
  if (hasPublicKey && !SameAs(point, q)) {
    error = "the public key in the file does not belong to its private key";
    return false;
  }
  return true;
}

// PKCS #8 PrivateKeyInfo (version 0) or OneAsymmetricKey (version 1).
bool ReadPkcs8(std::string_view der, p256::Bytes32& d, p256::PublicKey& q, std::string& error) {
  static const std::string kMalformed = "the key is not valid DER";
  DerReader outer(der);
  std::string_view body, version, algorithm, key, ignored;
  if (!outer.ReadLast(kSequence, body)) {
    error = kMalformed;
    return false;
  }
  DerReader reader(body);
  if (!reader.Read(kInteger, version) || !reader.Read(kSequence, algorithm) ||
      !reader.Read(kOctetString, key)) {
    error = kMalformed;
    return false;
  }
  if (version != std::string_view("\x00", 1) && version != std::string_view("\x01", 1)) {
    error = "the private key has an unknown version";
    return false;
  }
  // Attributes and the public key of version 1 are not needed: the public
  // key is derived and compared from the inner key.
  if (reader.NextIs(kContext0) && !reader.Read(kContext0, ignored)) {
    error = kMalformed;
    return false;
  }
  if (reader.NextIs(kContext1Primitive) && !reader.Read(kContext1Primitive, ignored)) {
    error = kMalformed;
    return false;
  }
  if (!reader.AtEnd()) {
    error = kMalformed;
    return false;
  }
  if (!CheckAlgorithm(algorithm, error))
    return false;
  return ReadEcPrivateKey(key, true, d, q, error);
}

bool HasEncryptionHeader(std::string_view body) {
  return body.find("Proc-Type:") != std::string_view::npos &&
         body.find("ENCRYPTED") != std::string_view::npos;
}

}  // namespace

std::string PrivateKeyPem(const p256::Bytes32& d, const p256::PublicKey& q) {
  const std::string ecPrivateKey =
      Tlv(kSequence, {Tlv(kInteger, std::string_view("\x01", 1)),
                      Tlv(kOctetString, View(d.data(), d.size())), Tlv(kContext1, PointBits(q))});
  const std::string info = Tlv(kSequence, {Tlv(kInteger, std::string_view("\x00", 1)),
                                           AlgorithmDer(), Tlv(kOctetString, ecPrivateKey)});
  return Pem("PRIVATE KEY", info);
}

bool ReadPrivateKeyPem(std::string_view text, p256::Bytes32& d, p256::PublicKey& q,
                       std::string& error) {
  PemBlocks blocks(text);
  PemBlock block;
  error.clear();
  while (blocks.Next(block, error)) {
    const bool pkcs8 = block.label == "PRIVATE KEY";
    const bool sec1 = block.label == "EC PRIVATE KEY";
    if (block.label == "ENCRYPTED PRIVATE KEY" || (sec1 && HasEncryptionHeader(block.body))) {
      error = "the private key is encrypted; it must be unencrypted";
      return false;
    }
    if (!pkcs8 && !sec1) {
      const std::string_view suffix = "PRIVATE KEY";
      if (block.label.size() >= suffix.size() &&
          block.label.substr(block.label.size() - suffix.size()) == suffix) {
        error = "not an EC key (\"" + std::string(block.label) + "\")";
        return false;
      }
      continue;  // EC PARAMETERS and anything else around the key
    }
    std::string der;
    if (!DecodeBase64(block.body, der)) {
      error = "bad base64 in the \"" + std::string(block.label) + "\" block";
      return false;
    }
    p256::Bytes32 readD;
    p256::PublicKey readQ;
    if (!(pkcs8 ? ReadPkcs8(der, readD, readQ, error)
                : ReadEcPrivateKey(der, false, readD, readQ, error)))
      return false;
    d = readD;
    q = readQ;
    return true;
  }
  if (error.empty())
    error = "no PEM private key found (\"-----BEGIN PRIVATE KEY-----\")";
  return false;
}

std::string PublicKeyDer(const p256::PublicKey& q) {
  return Tlv(kSequence, {AlgorithmDer(), PointBits(q)});
}

std::string PublicKeyPem(const p256::PublicKey& q) {
  return Pem("PUBLIC KEY", PublicKeyDer(q));
}

bool ReadPublicKeyPem(std::string_view text, p256::PublicKey& q, std::string& error) {
  static const std::string kMalformed = "the public key is not valid DER";
  PemBlocks blocks(text);
  PemBlock block;
  error.clear();
  while (blocks.Next(block, error)) {
    if (block.label != "PUBLIC KEY")
      continue;
    std::string der;
    if (!DecodeBase64(block.body, der)) {
      error = "bad base64 in the \"PUBLIC KEY\" block";
      return false;
    }
    std::string_view body, algorithm, bits, point;
    DerReader outer(der);
    if (!outer.ReadLast(kSequence, body)) {
      error = kMalformed;
      return false;
    }
    DerReader reader(body);
    if (!reader.Read(kSequence, algorithm) || !reader.ReadLast(kBitString, bits)) {
      error = kMalformed;
      return false;
    }
    if (!CheckAlgorithm(algorithm, error))
      return false;
    if (!ReadPoint(bits, point)) {
      error = kMalformed;
      return false;
    }
    if (point[0] != 0x04) {
      error = "the public key is compressed; write it uncompressed";
      return false;
    }
    std::memcpy(q.x.data(), point.data() + 1, 32);
    std::memcpy(q.y.data(), point.data() + 33, 32);
    if (!p256::OnCurve(q)) {
      error = "the public key is not a point of the P-256 curve";
      return false;
    }
    return true;
  }
  if (error.empty())
    error = "no PEM public key found (\"-----BEGIN PUBLIC KEY-----\")";
  return false;
}

std::string SignatureToDer(const p256::Signature& rs) {
  return pack::EcdsaSignatureToDer(View(rs.data(), rs.size()));
}

bool SignatureFromDer(std::string_view der, p256::Signature& rs) {
  const std::string parsed = pack::EcdsaSignatureFromDer(der);
  if (parsed.size() != rs.size())
    return false;
  std::memcpy(rs.data(), parsed.data(), rs.size());
  return true;
}

bool RandomBytes(void* out, size_t size, std::string& error) {
  uint8_t* bytes = static_cast<uint8_t*>(out);
#ifdef _WIN32
  while (size > 0) {
    const ULONG piece = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    const NTSTATUS status = BCryptGenRandom(nullptr, bytes, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      error = "the system's random source failed (BCryptGenRandom status " +
              std::to_string(static_cast<unsigned long>(status)) + ")";
      return false;
    }
    bytes += piece;
    size -= piece;
  }
  return true;
#else
  while (size > 0) {
    const ssize_t got = getrandom(bytes, size, 0);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0 && errno == ENOSYS)
      break;  // a kernel before 3.17: read the device below
    if (got <= 0) {
      error = std::string("the system's random source failed: ") + std::strerror(errno);
      return false;
    }
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  if (size == 0)
    return true;
  const int device = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (device < 0) {
    error = std::string("cannot open /dev/urandom: ") + std::strerror(errno);
    return false;
  }
  while (size > 0) {
    const ssize_t got = read(device, bytes, size);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      error = std::string("cannot read /dev/urandom: ") +
              (got == 0 ? "end of file" : std::strerror(errno));
      close(device);
      return false;
    }
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  close(device);
  return true;
#endif
}

bool GenerateKey(p256::Bytes32& d, p256::PublicKey& q, std::string& error) {
  // A random 256-bit number is at least n with a chance below 2^-32.
  for (int attempt = 0; attempt < 64; ++attempt) {
    if (!RandomBytes(d.data(), d.size(), error))
      return false;
    if (p256::PublicKeyOf(d, q))
      return true;
  }
  error = "the system's random source gives no usable key";
  return false;
}

}  // namespace orvane::stubpack
