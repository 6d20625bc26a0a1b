// Reading module files: the ELF header and the section table, so that a module's resources can be
// found in its file without loading it and in memory once it is loaded.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "loader/loader-private.h"

namespace platform {
namespace {

class FileReader {
 public:
  explicit FileReader(const std::string& path)
      : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info;
    if (descriptor_ >= 0 && fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode))
      size_ = static_cast<uint64_t>(info.st_size);
    else if (descriptor_ >= 0) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~FileReader() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Open() const { return descriptor_ >= 0; }
  uint64_t Size() const { return size_; }

  // Reads exactly `length` bytes at `offset`, which must lie inside the file.
  bool Read(uint64_t offset, void* buffer, uint64_t length) const {
    if (offset > size_ || length > size_ - offset) return false;
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
      ssize_t got = pread(descriptor_, out, length, static_cast<off_t>(offset));
      if (got <= 0) return false;
      out += got;
      offset += static_cast<uint64_t>(got);
      length -= static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int descriptor_;
  uint64_t size_ = 0;
};

bool IsNativeElf(const Elf64_Ehdr& header) {
  return memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         header.e_ident[EI_DATA] == ELFDATA2LSB &&
         (header.e_type == ET_DYN || header.e_type == ET_EXEC) &&
         header.e_shentsize == sizeof(Elf64_Shdr);
}

}  // namespace

ElfReadResult FindElfSection(const std::string& hostPath, const char* name, ElfSection* section,
                             std::vector<BYTE>* contents) {
  *section = ElfSection();
  FileReader file(hostPath);
  if (!file.Open()) return ElfReadResult::Unreadable;
  Elf64_Ehdr header;
  if (!file.Read(0, &header, sizeof header) || !IsNativeElf(header)) return ElfReadResult::NotElf;

  // The section table must lie inside the file before room is made for it: its count is the
  // file's word, up to 65,535 entries of 64 bytes.
  uint64_t tableSize = uint64_t(header.e_shnum) * sizeof(Elf64_Shdr);
  if (header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum || header.e_shoff > file.Size() ||
      tableSize > file.Size() - header.e_shoff)
    return ElfReadResult::NotElf;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!file.Read(header.e_shoff, sections.data(), tableSize)) return ElfReadResult::NotElf;
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  // The name table's size is the file's word: it must lie inside the file before it is read.
  if (names.sh_offset > file.Size() || names.sh_size > file.Size() - names.sh_offset)
    return ElfReadResult::NotElf;
  std::vector<char> nameTable(names.sh_size + 1, '\0');
  if (!file.Read(names.sh_offset, nameTable.data(), names.sh_size)) return ElfReadResult::NotElf;

  for (const Elf64_Shdr& candidate : sections) {
    if (candidate.sh_name >= names.sh_size || strcmp(&nameTable[candidate.sh_name], name) != 0)
      continue;
    // A section that occupies no file space (or lies past the file's end) holds nothing.
    if (candidate.sh_type == SHT_NOBITS) return ElfReadResult::Ok;
    if (candidate.sh_offset > file.Size() || candidate.sh_size > file.Size() - candidate.sh_offset)
      return ElfReadResult::NotElf;
    section->found = true;
    section->address = candidate.sh_addr;
    section->size = candidate.sh_size;
    if (contents) {
      contents->resize(candidate.sh_size);
      if (!file.Read(candidate.sh_offset, contents->data(), candidate.sh_size))
        return ElfReadResult::Unreadable;
    }
    return ElfReadResult::Ok;
  }
  return ElfReadResult::Ok;
}

bool IsElfProgram(const std::string& hostPath) {
  FileReader file(hostPath);
  Elf64_Ehdr header;
  if (!file.Open() || !file.Read(0, &header, sizeof header) || !IsNativeElf(header) ||
      header.e_phentsize != sizeof(Elf64_Phdr))
    return false;
  if (header.e_type == ET_EXEC) return true;
  // A position-independent program names its interpreter; a shared library does not.
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!file.Read(header.e_phoff + i * sizeof segment, &segment, sizeof segment)) return false;
    if (segment.p_type == PT_INTERP) return true;
  }
  return false;
}

}  // namespace platform
