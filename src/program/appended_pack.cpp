/*
 * Finds data appended to a 64-bit ELF executable and loads it into memory. readAppendedPack opens
 * the file at its end to learn its size, imageEnd works out from the headers where the image
 * stops, and the bytes between the two are the pack. An image that ends exactly at the file's end
 * is a normal result, none; a failed read or a size out of bounds gives refused, with the reason
 * in error.
 */
#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "content/issue_pack.h"
#include "program/packed_issue.h"

namespace arblex {
namespace {

// Where the executable image ends: past its program segments and its section
// header table, whichever lies last. What follows is appended data.
bool imageEnd(std::ifstream& in, uint64_t fileSize, uint64_t& end, std::string& error) {
    Elf64_Ehdr header{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        error = "the program file is not a 64-bit ELF image";
        return false;
    }
    // Widened to 64 bits before multiplying, as two 16-bit fields could overflow an int. A table
    // at 10000 with 30 entries of 64 bytes ends at 11920; with no section headers this is 0 and
    // the segments alone decide.
    end = header.e_shoff + uint64_t{header.e_shnum} * header.e_shentsize;
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + uint64_t{i} * header.e_phentsize));
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment)) {
            error = "the program file's segment table is cut short";
            return false;
        }
        // The size in the file counts, not the size in memory, which also covers zero-filled data
        // that takes no file bytes.
        end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
    }
    // This also keeps the caller's fileSize - end from wrapping below zero.
    if (end > fileSize) {
        error = "the program file is shorter than its own image";
        return false;
    }
    return true;
}

}  // namespace

AppendedPack readAppendedPack(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = std::string("cannot read the program file ") + path + ": " + std::strerror(errno);
        return AppendedPack::refused;
    }
    const auto fileSize = static_cast<uint64_t>(in.tellg());
    uint64_t end = 0;
    if (!imageEnd(in, fileSize, end, error)) return AppendedPack::refused;
    if (end == fileSize) return AppendedPack::none;
    // Checked before the resize, so an oversized tail is refused without allocating memory for it.
    if (fileSize - end > packMaxBytes) {
        error = "the program file has " + std::to_string(fileSize - end) +
                " bytes after its image, more than any issue's pack (" +
                std::to_string(packMaxBytes) + ")";
        return AppendedPack::refused;
    }
    // Earlier returns leave the caller's vector untouched; a failed read below leaves it resized,
    // so its contents count only with found.
    bytes.resize(fileSize - end);
    in.seekg(static_cast<std::streamoff>(end));
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read the pack appended to the program";
        return AppendedPack::refused;
    }
    return AppendedPack::found;
}

}  // namespace arblex
