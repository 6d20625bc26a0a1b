// Module files made to measure, for the loader's tests and its fuzz target: a shared object of no
// code whose sections are the resources (".rsrc", in the standard 32-bit .res format) and the
// section name table, which a test may move or size as it likes.
#ifndef VELMAR_PLATFORM_TESTING_MODULE_FILE_H
#define VELMAR_PLATFORM_TESTING_MODULE_FILE_H

#include <elf.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace module_file_writer {

// Where the section name table stands: in place (both 0), or at this offset with this size.
struct NameTable {
  uint64_t offset = 0;
  uint64_t size = 0;
};

inline std::string ModuleFile(std::string_view resources, NameTable names = {}) {
  static const char kNames[] = "\0.rsrc\0.shstrtab";
  Elf64_Ehdr header{};
  memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof header;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 2;
  size_t resourcesAt = sizeof header;
  size_t namesAt = resourcesAt + resources.size();
  header.e_shoff = (namesAt + sizeof kNames + 7) & ~size_t(7);
  Elf64_Shdr sections[3]{};
  sections[1].sh_name = 1;
  sections[1].sh_type = SHT_PROGBITS;
  sections[1].sh_offset = resourcesAt;
  sections[1].sh_size = resources.size();
  sections[2].sh_name = 7;
  sections[2].sh_type = SHT_STRTAB;
  bool inPlace = !names.offset && !names.size;
  sections[2].sh_offset = inPlace ? namesAt : names.offset;
  sections[2].sh_size = inPlace ? sizeof kNames : names.size;
  std::string file(header.e_shoff + sizeof sections, '\0');
  memcpy(file.data(), &header, sizeof header);
  if (!resources.empty()) memcpy(file.data() + resourcesAt, resources.data(), resources.size());
  memcpy(file.data() + namesAt, kNames, sizeof kNames);
  memcpy(file.data() + header.e_shoff, sections, sizeof sections);
  return file;
}

// One resource of the .res format with a numeric type and name, language neutral; its data
// padded to a DWORD.
inline std::string Resource(WORD type, WORD name, std::string_view data) {
  DWORD header[8] = {static_cast<DWORD>(data.size()),
                     32,
                     0xFFFFu | DWORD(type) << 16,
                     0xFFFFu | DWORD(name) << 16,
                     0,
                     0,
                     0,
                     0};
  std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
  bytes.append(data);
  bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
  return bytes;
}

}  // namespace module_file_writer

#endif
