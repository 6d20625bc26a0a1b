// The data protection services of the user scope: a blob is sealed with AES-256-GCM under a
// random key of the user's, made on first use in the root's user profile and readable by its
// owner only. A sealed blob: "VPD1", a 12-byte nonce, the 16-byte tag, then the sealed text (the
// description's length in characters, the description and the data). The magic and the optional
// entropy are authenticated with it, so that another user's key, other entropy or a changed
// byte opens nothing.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wincrypt.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/root.h>

namespace {

constexpr char kMagic[4] = {'V', 'P', 'D', '1'};
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr size_t kHeaderBytes = sizeof kMagic + kNonceBytes + kTagBytes;
constexpr char kProtectDirectory[] =
    "/drive_c/Documents and Settings/User/Application Data/Protect";

// The key file of the root's user: its name from the user name, other characters than letters
// and digits written as hexadecimal.
std::string KeyPath() {
  std::string root = platform::RootDirectory();
  if (root.empty()) return {};
  std::string name;
  for (char16_t c : platform::GetRootSetting("UserName")) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
      name += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "_%04X", static_cast<unsigned>(c));
      name += hex;
    }
  }
  return root + kProtectDirectory + "/" + name + ".key";
}

bool ReadKey(const std::string& path, BYTE* key) {
  if (path.empty()) return false;
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  ssize_t got = read(file, key, kKeyBytes);
  close(file);
  return got == static_cast<ssize_t>(kKeyBytes);
}

// The user's key, made (owner-readable only) when there is none yet.
bool UserKey(BYTE* key) {
  std::string path = KeyPath();
  if (path.empty()) return false;
  if (ReadKey(path, key)) return true;
  std::string directory = path.substr(0, path.rfind('/'));
  mkdir(directory.c_str(), 0700);
  BYTE fresh[kKeyBytes];
  if (RAND_bytes(fresh, sizeof fresh) != 1) return false;
  std::string temporary = path + "." + std::to_string(getpid());
  int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) return false;
  bool written = write(file, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh) &&
                 fsync(file) == 0;
  close(file);
  // The first key linked in place wins; a process that lost the race reads the winner's.
  bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
  unlink(temporary.c_str());
  OPENSSL_cleanse(fresh, sizeof fresh);
  (void)linked;
  return ReadKey(path, key);
}

class Cipher {
 public:
  Cipher() : context_(EVP_CIPHER_CTX_new()) {}
  ~Cipher() { EVP_CIPHER_CTX_free(context_); }
  EVP_CIPHER_CTX* get() const { return context_; }

 private:
  EVP_CIPHER_CTX* context_;
};

struct Key {
  BYTE bytes[kKeyBytes];
  ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool AddAuthenticated(EVP_CIPHER_CTX* context, const DATA_BLOB* entropy) {
  int length = 0;
  if (EVP_CipherUpdate(context, nullptr, &length, reinterpret_cast<const BYTE*>(kMagic),
                       sizeof kMagic) != 1)
    return false;
  if (entropy && entropy->cbData &&
      EVP_CipherUpdate(context, nullptr, &length, entropy->pbData,
                       static_cast<int>(entropy->cbData)) != 1)
    return false;
  return true;
}

BYTE* CopyToLocal(const BYTE* bytes, size_t size) {
  auto* copy = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size ? size : 1));
  if (copy && size) memcpy(copy, bytes, size);
  return copy;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr,
                                        DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                                        CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                        DATA_BLOB* pDataOut) {
  if (!pDataIn || !pDataOut || (pDataIn->cbData && !pDataIn->pbData))
    return Fail(ERROR_INVALID_PARAMETER);
  if (dwFlags & CRYPTPROTECT_LOCAL_MACHINE) return Fail(ERROR_NOT_SUPPORTED);
  DWORD descriptionChars = szDataDescr ? static_cast<DWORD>(lstrlenW(szDataDescr)) : 0;
  std::vector<BYTE> plain(sizeof(DWORD) + descriptionChars * sizeof(WCHAR) + pDataIn->cbData);
  memcpy(plain.data(), &descriptionChars, sizeof descriptionChars);
  if (descriptionChars)
    memcpy(plain.data() + sizeof(DWORD), szDataDescr, descriptionChars * sizeof(WCHAR));
  if (pDataIn->cbData)
    memcpy(plain.data() + sizeof(DWORD) + descriptionChars * sizeof(WCHAR), pDataIn->pbData,
           pDataIn->cbData);
  Key key;
  if (!UserKey(key.bytes)) return Fail(ERROR_INVALID_DATA);
  std::vector<BYTE> sealed(kHeaderBytes + plain.size());
  memcpy(sealed.data(), kMagic, sizeof kMagic);
  BYTE* nonce = sealed.data() + sizeof kMagic;
  BYTE* tag = nonce + kNonceBytes;
  BYTE* text = tag + kTagBytes;
  Cipher cipher;
  int length = 0;
  bool done = cipher.get() && RAND_bytes(nonce, kNonceBytes) == 1 &&
              EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              AddAuthenticated(cipher.get(), pOptionalEntropy) &&
              EVP_EncryptUpdate(cipher.get(), text, &length, plain.data(),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(cipher.get(), text + length, &length) == 1 &&
              EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!done) return Fail(ERROR_INVALID_DATA);
  pDataOut->pbData = CopyToLocal(sealed.data(), sealed.size());
  if (!pDataOut->pbData) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  pDataOut->cbData = static_cast<DWORD>(sealed.size());
  return TRUE;
}

extern "C" BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr,
                                          DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                                          CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                          DATA_BLOB* pDataOut) {
  if (!pDataIn || !pDataOut || (pDataIn->cbData && !pDataIn->pbData))
    return Fail(ERROR_INVALID_PARAMETER);
  if (pDataIn->cbData < kHeaderBytes + sizeof(DWORD) ||
      memcmp(pDataIn->pbData, kMagic, sizeof kMagic) != 0)
    return Fail(ERROR_INVALID_DATA);
  Key key;
  if (!ReadKey(KeyPath(), key.bytes)) return Fail(ERROR_INVALID_DATA);
  const BYTE* nonce = pDataIn->pbData + sizeof kMagic;
  const BYTE* tag = nonce + kNonceBytes;
  const BYTE* text = tag + kTagBytes;
  size_t textBytes = pDataIn->cbData - kHeaderBytes;
  std::vector<BYTE> plain(textBytes);
  Cipher cipher;
  int length = 0;
  bool done = cipher.get() &&
              EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              AddAuthenticated(cipher.get(), pOptionalEntropy) &&
              EVP_DecryptUpdate(cipher.get(), plain.data(), &length, text,
                                static_cast<int>(textBytes)) == 1 &&
              EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                  const_cast<BYTE*>(tag)) == 1 &&
              EVP_DecryptFinal_ex(cipher.get(), plain.data() + length, &length) == 1;
  DWORD descriptionChars = 0;
  if (done) memcpy(&descriptionChars, plain.data(), sizeof descriptionChars);
  size_t descriptionBytes = static_cast<size_t>(descriptionChars) * sizeof(WCHAR);
  if (!done || descriptionBytes > textBytes - sizeof(DWORD)) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return Fail(ERROR_INVALID_DATA);
  }
  const BYTE* data = plain.data() + sizeof(DWORD) + descriptionBytes;
  size_t dataBytes = textBytes - sizeof(DWORD) - descriptionBytes;
  pDataOut->pbData = CopyToLocal(data, dataBytes);
  pDataOut->cbData = static_cast<DWORD>(dataBytes);
  bool described = true;
  if (ppszDataDescr) {
    auto* description = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, descriptionBytes + 2));
    if (description) {
      memcpy(description, plain.data() + sizeof(DWORD), descriptionBytes);
      description[descriptionChars] = 0;
    }
    *ppszDataDescr = description;
    described = description != nullptr;
  }
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!pDataOut->pbData || !described) {
    if (pDataOut->pbData) LocalFree(pDataOut->pbData);
    pDataOut->pbData = nullptr;
    pDataOut->cbData = 0;
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  return TRUE;
}
