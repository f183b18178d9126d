/*
 * Keeps one mark byte in an ELF section of its own: carriesIssue reads it in the running program,
 * and markCarrier sets it in a program file's bytes. markCarrier finds the section by name through
 * the section header table, checks the magic text and only then writes, so an image it rejects
 * stays unchanged.
 */
#include "program/carrier_mark.h"

#include <elf.h>

#include <cstring>

namespace arblex {
namespace {

constexpr char carrierMagic[] = "ARBLEX-CARRIER:";  // then the mark byte
// 15: the array's 16 bytes less its closing zero, so the mark follows the colon.
constexpr size_t markAt = sizeof carrierMagic - 1;

// Read through a volatile view, so the compiler never folds the value the
// source gives it: the kit changes it in the file.
__attribute__((used, section(".arblex_carrier"))) const char carrierBytes[sizeof carrierMagic + 1] =
    "ARBLEX-CARRIER:0";

template <typename T>
bool readAt(const std::vector<uint8_t>& image, uint64_t at, T& value) {
    // Subtracting from the size, rather than adding to `at`, keeps a huge offset from wrapping
    // past the check.
    if (at > image.size() || image.size() - at < sizeof(T)) return false;
    std::memcpy(&value, image.data() + at, sizeof(T));
    return true;
}

}  // namespace

bool carriesIssue() {
    const volatile char* mark = carrierBytes;
    return mark[markAt] == '1';
}

bool markCarrier(std::vector<uint8_t>& image, std::string& error) {
    Elf64_Ehdr header{};
    if (!readAt(image, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        error = "the program file is not a 64-bit ELF image";
        return false;
    }
    Elf64_Shdr names{};
    if (!readAt(image, header.e_shoff + uint64_t{header.e_shstrndx} * header.e_shentsize, names)) {
        error = "the program file's section table is cut short";
        return false;
    }
    for (uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!readAt(image, header.e_shoff + uint64_t{i} * header.e_shentsize, section)) break;
        const uint64_t nameAt = names.sh_offset + section.sh_name;
        if (nameAt >= image.size() ||
            std::strncmp(reinterpret_cast<const char*>(image.data() + nameAt), carrierSectionName,
                         image.size() - nameAt) != 0) {
            continue;
        }
        // `<= markAt` asks for at least 16 bytes from the section's start: the 15 of the magic and
        // the mark itself.
        if (section.sh_offset > image.size() || image.size() - section.sh_offset <= markAt ||
            std::memcmp(image.data() + section.sh_offset, carrierMagic, markAt) != 0) {
            break;
        }
        image[section.sh_offset + markAt] = '1';
        return true;
    }
    error = "the program has no carrier mark; it is not an ARBLEX this kit builds from";
    return false;
}

}  // namespace arblex
