/*
 * Carries a database between owners as one package file. Export reads the index and data files,
 * writes them into a private folder, replaces the owner record there through a second store, reads
 * the result back and packs it; the live files are only read. Import goes the other way: it
 * unpacks into a private folder, opens that copy and passes contacts to ImportAddressBookEntry,
 * which keeps or deletes them. The folder is removed when its scope ends, whatever the outcome.
 */
#include "core/BCAddressBookTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "data/BCAddressBookExport.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRecordStore.h"
#include "platform/system/WinFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kStoreThreshold = 5;
// Store keys are signed. Cast to DWORD, a folder id such as -10000 becomes 4294957296, far above
// this bound, so ImportContacts passes it over along with the other negative keys.
constexpr DWORD kHighestNumber = 0x7FFFFFFE;

// A folder only this user can enter, removed with everything in it when
// the scope ends.
class PrivateFolder {
 public:
  PrivateFolder() {
    // mkdtemp fills in the X characters in place; if it fails, m_path stays empty, which is what
    // Made reports.
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-book-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  // A copy's destructor would remove the folder while the first object still used it.
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  bool Made() const { return !m_path.empty(); }
  const std::string& Path() const { return m_path; }
  // The same files are spelled two ways: for owner 12345 this gives the store a Windows base
  // ending in \12345, while HostFile gives a host path ending in /12345.idx.
  std::string WinBase(DWORD owner) const { return platform::WinPath(m_path) + "\\" + std::to_string(owner); }
  std::string HostFile(DWORD owner, const char* extension) const {
    return m_path + "/" + std::to_string(owner) + extension;
  }

 private:
  std::string m_path;
};

// The whole file, false when it cannot be read (a missing file is empty).
bool ReadFileBytes(const std::string& path, Bytes* out, bool* missing) {
  out->clear();
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  if (missing) *missing = static_cast<bool>(error);
  // A caller that passes missing accepts a file whose size cannot be had as an empty one; a caller
  // that passes null gets a failure instead.
  if (error) return missing != nullptr;
  if (size > kAddressBookExportLimit) return false;
  std::ifstream in(path, std::ios::binary);
  out->resize(static_cast<std::size_t>(size));
  return in && in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size)) &&
         in.gcount() == static_cast<std::streamsize>(size);
}

bool WriteAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WritePrivateFile(const std::string& path, const Bytes& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  return close(fd) == 0 && ok;
}

// Written beside the target under a name of its own, then renamed over it.
bool ReplaceWithPrivateFile(const std::string& target, const Bytes& bytes) {
  std::string temporary = target + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // The data is flushed before the rename, so that the target's name does not pass to a file whose
  // contents have not reached the disk.
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

// The owner record as the owner database keeps it, its secrets left out.
class SecretlessOwner : public BCSerializable {
 public:
  explicit SecretlessOwner(BCOwner* owner) : m_owner(owner) {}
  void Serialize(BCStream* stream, DWORD tag) override {
    // The secrets are blanked in the live owner and in the global for the length of this call
    // only. The destructor puts the saved pointers back on every way out; no text is copied or
    // freed.
    Blanked blanked(m_owner);
    m_owner->Serialize(stream, tag);
  }

 private:
  struct Blanked {
    explicit Blanked(BCOwner* owner)
        : owner(owner), savePassword(owner->m_savePassword), popPassword(owner->m_popPassword), socks(g_SocksPassword) {
      owner->m_savePassword = 0;
      owner->m_popPassword = nullptr;
      g_SocksPassword = nullptr;
    }
    ~Blanked() {
      owner->m_savePassword = savePassword;
      owner->m_popPassword = popPassword;
      g_SocksPassword = socks;
    }
    BCOwner* owner;
    int savePassword;
    char* popPassword;
    char* socks;
  };
  BCOwner* m_owner;
};

// Rewrites the owner record of the copy and compacts it, so that no older
// copy of the record stays in the data file.
bool StripSecrets(const PrivateFolder& folder, BCOwner* owner) {
  BCRecordStore copy;
  copy.Open(folder.WinBase(owner->m_number).c_str(), owner->m_number, 1, kStoreThreshold);
  if (!copy.LoadIndex()) return false;
  std::int32_t key = static_cast<std::int32_t>(owner->m_number);
  bool ok = true;
  // A copy that holds no owner record has nothing to strip and passes.
  if (copy.HasKey(key)) {
    SecretlessOwner secretless(owner);
    // The old record goes first: a save of another object adds one beside it.
    ok = copy.RemoveKey(key) && copy.Save(1, key, &secretless) != nullptr && copy.Compact() &&
         copy.CountKey(key) == 1;
  }
  copy.Close();
  return ok;
}

bool ExportedCopy(BCOwner* owner, BCAddressBookExport* file) {
  std::string base = platform::HostPath(g_DatabaseFolder) + "/" + std::to_string(owner->m_number);
  bool indexMissing = false, dataMissing = false;
  if (!ReadFileBytes(base + ".idx", &file->index, &indexMissing) ||
      !ReadFileBytes(base + ".dat", &file->data, &dataMissing))
    return false;
  if (indexMissing || dataMissing) return true;
  PrivateFolder folder;
  if (!folder.Made() || !WritePrivateFile(folder.HostFile(owner->m_number, ".idx"), file->index) ||
      !WritePrivateFile(folder.HostFile(owner->m_number, ".dat"), file->data) || !StripSecrets(folder, owner))
    return false;
  // Both files must exist by now, so missing is null and an absent file fails the export.
  return ReadFileBytes(folder.HostFile(owner->m_number, ".idx"), &file->index, nullptr) &&
         ReadFileBytes(folder.HostFile(owner->m_number, ".dat"), &file->data, nullptr);
}

// Hands every contact record of the store to ImportAddressBookEntry; false
// when the store has no owner record of its own.
bool ImportContacts(BCRecordStore* store, DWORD exporter) {
  if (!store->LoadIndex() || !store->HasKey(static_cast<std::int32_t>(exporter)) || !store->BeginRead()) return false;
  BCRecordIndex& index = store->GetIndex();
  for (BCIndexEntry* entry = index.GetFirst(); entry && entry != index.GetSentinel(); entry = entry->GetNext()) {
    std::int32_t key = entry->GetKey();
    if (key == KEY_DEAD || static_cast<DWORD>(key) == exporter || static_cast<DWORD>(key) > kHighestNumber) continue;
    auto* contact = new BCContact;
    if (!store->LoadObject(entry, contact)) {
      entry->m_object = nullptr;
      delete contact;
      continue;
    }
    // The contact leaves the store's hands here: ImportAddressBookEntry may delete it or keep it,
    // so the entry must not go on pointing at it.
    entry->m_object = nullptr;
    // The record's own number decides, not its key; it is never the exporter.
    if (contact->m_number == exporter) {
      delete contact;
      continue;
    }
    ImportAddressBookEntry(contact);
  }
  store->EndRead();
  return true;
}

}  // namespace

int ExportAddressBook(const char* path) {
  if (!path || !g_CurrentOwner) return 0;
  BCAddressBookExport file;
  file.version = g_BuildNumber;
  file.owner = g_CurrentOwner->m_number;
  if (!ExportedCopy(g_CurrentOwner, &file)) return 0;
  return ReplaceWithPrivateFile(platform::HostPath(path), WriteAddressBookExport(file)) ? 1 : 0;
}

int ImportAddressBook(const char* path) {
  if (!path || !g_CurrentOwner) return 0;
  Bytes bytes;
  BCAddressBookExport file;
  // An owner number of 0 or an empty index is refused, while an empty data part is allowed and
  // writes no .dat file.
  if (!ReadFileBytes(platform::HostPath(path), &bytes, nullptr) ||
      !ReadAddressBookExport(bytes.data(), bytes.size(), &file) || file.owner == 0 || file.index.empty())
    return 0;
  PrivateFolder folder;
  if (!folder.Made() || !WritePrivateFile(folder.HostFile(file.owner, ".idx"), file.index) ||
      (!file.data.empty() && !WritePrivateFile(folder.HostFile(file.owner, ".dat"), file.data)))
    return 0;
  BCRecordStore store;
  store.Open(folder.WinBase(file.owner).c_str(), file.owner, 1, kStoreThreshold);
  bool opened = ImportContacts(&store, file.owner);
  store.Close();
  // Success means that the store opened with its owner record; contacts turned away or unreadable
  // do not change it.
  return opened ? 1 : 0;
}
