// The vendor's road through signed update information: keygen, a build with
// UpdateKey and its inspection, sign-update; each checked the way the agent
// will check it (the DER reader of the launcher, the signature over the
// exact bytes of the file) and by OpenSSL where it is installed.
#include "UpdateSigning.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "KeyFiles.h"
#include "OpensslTestSupport.h"
#include "Sha256.h"
#include "StubpackTestSupport.h"
#include "package/UpdateSignature.h"

namespace orvane::stubpack {
namespace {

using test::Call;
using test::CliRun;
using test::HaveOpenssl;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Whether `sigFile` is a signature of the bytes of `file` by the public key
// in `pubFile`, as the agent decides it: the launcher's DER reader, then
// ECDSA over the SHA-256 of the exact bytes.
bool VerifiesAsTheAgentDoes(const std::string& file, const std::string& sigFile,
                            const std::string& pubFile) {
  p256::PublicKey q;
  std::string error;
  if (!ReadPublicKeyPem(ReadBytes(pubFile), q, error))
    return false;
  const std::string rs = pack::EcdsaSignatureFromDer(ReadBytes(sigFile));
  if (rs.size() != 64)
    return false;
  p256::Signature signature;
  std::copy(rs.begin(), rs.end(), signature.begin());
  Sha256 sha;
  sha.Update(ReadBytes(file));
  const Sha256::Digest digest = sha.Finish();
  p256::Bytes32 hash;
  std::copy(digest.begin(), digest.end(), hash.begin());
  return p256::Verify(q, hash, signature);
}

const std::string kInfo =
    "; Acme's update information\r\n[General]\r\nAutoInform=0\r\n\r\n[NewSetup]\r\n"
    "DownloadURL_UPDATE=https://updates.example.com/acme\r\nNameOfUpdateFile=acme-setup.exe\r\n"
    "SizeOfUpdateFile=1\r\nVersionNew=2\r\n\r\n[AutoInform]\r\nNameOfInformFile=news.txt\r\n";

TEST(StubpackKeygen, MakesAPrivateKeyOnlyTheOwnerReadsAndNeverOverwritesOne) {
  TempDir dir;
  CliRun run = Call({"keygen", "--out", dir / "acme"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  struct stat facts {};
  ASSERT_EQ(stat((dir / "acme.key").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
  p256::Bytes32 d;
  p256::PublicKey q, pub;
  std::string error;
  ASSERT_TRUE(ReadPrivateKeyPem(ReadBytes(dir / "acme.key"), d, q, error)) << error;
  ASSERT_TRUE(ReadPublicKeyPem(ReadBytes(dir / "acme.pub"), pub, error)) << error;
  EXPECT_EQ(pub.x, q.x);
  EXPECT_EQ(pub.y, q.y);
  EXPECT_TRUE(Has(run.out, "key fingerprint " + KeyFingerprint(q))) << run.out;

  // A second keygen under the same name, or with only one half left, keeps
  // what is there.
  const std::string key = ReadBytes(dir / "acme.key");
  for (const char* left : {"", "acme.pub"}) {
    if (*left != '\0')
      std::remove((dir / left).c_str());
    run = Call({"keygen", "--out", dir / "acme"});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_TRUE(Has(run.err, "a key is never overwritten")) << run.err;
    EXPECT_EQ(ReadBytes(dir / "acme.key"), key);
  }
  EXPECT_EQ(Call({"keygen"}).code, kExitUsage);
  EXPECT_EQ(Call({"keygen", "--out"}).code, kExitUsage);
}

TEST(StubpackKeygen, KeysAreReadByOpenssl) {
  if (!HaveOpenssl())
    GTEST_SKIP() << "openssl is not installed";
  TempDir dir;
  ASSERT_EQ(Call({"keygen", "--out", dir / "acme"}).code, kExitOk);
  const std::string derived = dir / "derived.pub";
  ASSERT_EQ(std::system(("openssl pkey -in " + (dir / "acme.key") + " -pubout -out " + derived +
                         " 2>/dev/null")
                            .c_str()),
            0);
  EXPECT_EQ(ReadBytes(derived), ReadBytes(dir / "acme.pub"));
}

TEST(StubpackSignUpdate, PinsTheFilesSignsTheExactBytesAndKeepsTheRest) {
  TempDir dir;
  ASSERT_EQ(Call({"keygen", "--out", dir / "acme"}).code, kExitOk);
  const std::string update = std::string(100000, 'u') + "end";
  WriteBytes(dir / "acme-setup.exe", update);
  WriteBytes(dir / "news.txt", "news");
  WriteBytes(dir / "acme.info", kInfo);
  const CliRun run =
      Call({"sign-update", "--key", dir / "acme.key", "--pub", dir / "acme.pub", dir / "acme.info",
            "--update", dir / "acme-setup.exe", "--inform", dir / "news.txt"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string updateHash = Sha256Text(update);
  const std::string informHash = Sha256Text(std::string("news"));
  EXPECT_EQ(ReadBytes(dir / "acme.info"),
            "; Acme's update information\r\n[General]\r\nAutoInform=0\r\n\r\n[NewSetup]\r\n"
            "DownloadURL_UPDATE=https://updates.example.com/acme\r\n"
            "NameOfUpdateFile=acme-setup.exe\r\nSizeOfUpdateFile=100003\r\nVersionNew=2\r\n"
            "Sha256OfUpdateFile=" +
                updateHash +
                "\r\n\r\n[AutoInform]\r\nNameOfInformFile=news.txt\r\nSizeOfInformFile=4\r\n"
                "Sha256OfInformFile=" +
                informHash + "\r\n");
  EXPECT_TRUE(Has(run.out, "[NewSetup] Sha256OfUpdateFile=" + updateHash)) << run.out;
  EXPECT_TRUE(Has(run.out, "wrote " + (dir / "acme.info.sig"))) << run.out;
  EXPECT_TRUE(VerifiesAsTheAgentDoes(dir / "acme.info", dir / "acme.info.sig", dir / "acme.pub"));

  // One byte changed after signing: the signature no longer holds.
  std::string changed = ReadBytes(dir / "acme.info");
  changed[changed.find("VersionNew=2") + 11] = '3';
  WriteBytes(dir / "changed.info", changed);
  EXPECT_FALSE(
      VerifiesAsTheAgentDoes(dir / "changed.info", dir / "acme.info.sig", dir / "acme.pub"));

  if (HaveOpenssl()) {
    const std::string verify = "openssl dgst -sha256 -verify " + (dir / "acme.pub") +
                               " -signature " + (dir / "acme.info.sig") + " ";
    EXPECT_EQ(std::system((verify + (dir / "acme.info") + " >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((verify + (dir / "changed.info") + " >/dev/null 2>&1").c_str()), 0);
  }

  // Signing again without new files keeps the pins and says so.
  const CliRun again = Call({"sign-update", "--key", dir / "acme.key", dir / "acme.info"});
  EXPECT_EQ(again.code, kExitOk) << again.err;
  EXPECT_TRUE(Has(again.err, "keeps the value already in the file")) << again.err;
  EXPECT_TRUE(VerifiesAsTheAgentDoes(dir / "acme.info", dir / "acme.info.sig", dir / "acme.pub"));
}

TEST(StubpackSignUpdate, SignsWhatOpensslSignsWithItsOwnKeys) {
  if (!HaveOpenssl())
    GTEST_SKIP() << "openssl is not installed";
  TempDir dir;
  ASSERT_EQ(std::system(("openssl ecparam -name prime256v1 -genkey -out " + (dir / "ec.key") +
                         " 2>/dev/null && openssl ec -in " + (dir / "ec.key") + " -pubout -out " +
                         (dir / "ec.pub") + " 2>/dev/null")
                            .c_str()),
            0);
  WriteBytes(dir / "acme.info", kInfo);
  WriteBytes(dir / "acme-setup.exe", "setup");
  const CliRun run = Call({"sign-update", "--key", dir / "ec.key", "--pub", dir / "ec.pub",
                           dir / "acme.info", "--update", dir / "acme-setup.exe"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(std::system(("openssl dgst -sha256 -verify " + (dir / "ec.pub") + " -signature " +
                         (dir / "acme.info.sig") + " " + (dir / "acme.info") + " >/dev/null 2>&1")
                            .c_str()),
            0);
}

TEST(StubpackSignUpdate, WarnsOfWhatTheAgentWouldRefuse) {
  TempDir dir;
  ASSERT_EQ(Call({"keygen", "--out", dir / "acme"}).code, kExitOk);
  WriteBytes(dir / "other-name.exe", "setup");
  WriteBytes(dir / "news.txt", "news");
  struct Case {
    const char* what;
    std::string info;
    std::vector<std::string> options;
    std::string warning;
  };
  const Case cases[] = {
      {"the update under another name",
       kInfo,
       {"--update", dir / "other-name.exe"},
       "[NewSetup] NameOfUpdateFile is 'acme-setup.exe', not 'other-name.exe'"},
      {"no update pinned", kInfo, {}, "[NewSetup] Sha256OfUpdateFile is missing"},
      {"an announcement without its inform file pinned",
       "[General]\nAutoInform=1\n[AutoInform]\nNameOfInformFile=news.txt\n",
       {},
       "[AutoInform] Sha256OfInformFile is missing"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "acme.info", c.info);
    std::vector<std::string> args = {"sign-update", "--key", dir / "acme.key", dir / "acme.info"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = Call(args);
    EXPECT_EQ(run.code, kExitOk) << c.what << run.err;
    EXPECT_TRUE(Has(run.err, "stubpack: warning: " + c.warning)) << c.what << "\n" << run.err;
  }
}

TEST(StubpackSignUpdate, RefusesAndChangesNothing) {
  TempDir dir;
  ASSERT_EQ(Call({"keygen", "--out", dir / "acme"}).code, kExitOk);
  ASSERT_EQ(Call({"keygen", "--out", dir / "other"}).code, kExitOk);
  WriteBytes(dir / "acme-setup.exe", "setup");
  WriteBytes(dir / "utf16.info", std::string("\xFF\xFE[\0G\0", 6));
  WriteBytes(dir / "not-a-key.key",
             "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const std::string key = dir / "acme.key";
  const std::string info = dir / "acme.info";
  const Case cases[] = {
      {"a key that is not the public key's",
       {"--key", key, "--pub", dir / "other.pub", info},
       kExitFailure,
       "is not the private half of"},
      {"a public key given as the private one",
       {"--key", dir / "acme.pub", info},
       kExitFailure,
       "cannot use the key"},
      {"no key", {"--key", dir / "none.key", info}, kExitFailure, "cannot use the key"},
      {"a broken key", {"--key", dir / "not-a-key.key", info}, kExitFailure, "cannot use the key"},
      {"a missing update file",
       {"--key", key, info, "--update", dir / "none.exe"},
       kExitFailure,
       "cannot read"},
      {"a missing .info", {"--key", key, dir / "none.info"}, kExitFailure, "cannot read"},
      {"UTF-16 text", {"--key", key, dir / "utf16.info"}, kExitFailure, "UTF-16"},
      {"no .info", {"--key", key}, kExitUsage, "sign-update needs"},
      {"no key option", {info}, kExitUsage, "sign-update needs"},
      {"two .info files", {"--key", key, info, info}, kExitUsage, "one .info file"},
      {"an unknown option", {"--key", key, info, "--sign"}, kExitUsage, "unknown option"},
  };
  for (const Case& c : cases) {
    WriteBytes(info, kInfo);
    std::vector<std::string> args = {"sign-update"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Call(args);
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_TRUE(Has(run.err, c.message)) << c.what << "\n" << run.err;
    EXPECT_EQ(ReadBytes(info), kInfo) << c.what;
    struct stat facts {};
    EXPECT_NE(stat((info + ".sig").c_str(), &facts), 0) << c.what;
  }
}

TEST(StubpackUpdateKey, TheInstallerCarriesThePublicKeyAndInspectShowsIt) {
  TempDir dir;
  ASSERT_EQ(Call({"keygen", "--out", dir / "acme"}).code, kExitOk);
  WriteBytes(dir / "stub.exe", test::FakeStub());
  WriteBytes(dir / "engine.exe", "engine");
  WriteBytes(dir / "acme.ini",
             "[Setup]\nStub = stub.exe\n[Files]\nengine.exe = setup.exe*\n"
             "[Internet]\nInfoUrl = https://updates.example.com/acme\nInfoFile = acme.info\n"
             "AgentFile = Acme_AU.exe\nProductToken = acme-token\nUpdateKey = acme.pub\n");
  CliRun run = Call({"build", dir / "acme.ini"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  p256::PublicKey q;
  std::string error;
  ASSERT_TRUE(ReadPublicKeyPem(ReadBytes(dir / "acme.pub"), q, error));
  run = Call({"inspect", dir / "acme.exe"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_TRUE(Has(run.out, "SHA-256 " + KeyFingerprint(q))) << run.out;
  run = Call({"inspect", dir / "acme.exe", "--json"});
  EXPECT_TRUE(Has(run.out, "\"updateKey\": \"" + KeyFingerprint(q) + "\"")) << run.out;
  // The key as the launcher reads it from the internet block: its last field.
  const std::string image = ReadBytes(dir / "acme.exe");
  EXPECT_TRUE(Has(image, "|" + UpdateKeyTextOf(q) + "|"));

  // Without a key, inspect says that the information is not verified.
  run = Call({"build", dir / "acme.ini", "--set", "Internet.UpdateKey=", "-o", dir / "plain.exe"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_TRUE(Has(Call({"inspect", dir / "plain.exe"}).out, "update key            none"))
      << run.out;

  // A file that is no public key stops the build at its line.
  for (const char* bad : {"acme.key", "none.pub"}) {
    run = Call({"build", dir / "acme.ini", "--set", std::string("Internet.UpdateKey=") + bad});
    EXPECT_EQ(run.code, kExitFailure) << bad;
    EXPECT_TRUE(Has(run.err, "UpdateKey")) << run.err;
  }
}

}  // namespace
}  // namespace orvane::stubpack
