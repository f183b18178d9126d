/*
 * Encodes a picture as PNG through libpng, taking the pixels one line at a time from the caller's
 * function. writePng opens the output, owns the line buffer and the error text, and lends both to
 * encode, which drives libpng. A failure inside libpng or in the write callbacks reaches onError,
 * which stores the reason and jumps back into encode. writePng then reports the reason and removes
 * the unfinished file.
 */
#include "picture/png_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace arblex {
namespace {

struct ErrorText {
    char text[200];
};

// libpng requires that an error handler does not return, hence the jump to the setjmp in encode.
// The message is copied first, cut to 199 characters if longer.
void onError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

// Without a handler of its own libpng would print warnings on standard error.
void onWarning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error"; this one says the system's reason.
void writeBytes(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, file) != length) png_error(png, std::strerror(errno));
}

void flushBytes(png_structp png) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fflush(file) != 0) png_error(png, std::strerror(errno));
}

// libpng reports errors by longjmp; only C frames and trivially destructible
// locals lie between here and the point of error.
bool encode(std::FILE* file, const PngShape& shape, const PngLineSource& line, uint8_t* buffer,
            ErrorText& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the first pass; after an error control comes back here with 1, and the
    // structures are released.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, writeBytes, flushBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(shape.width),
                 static_cast<png_uint_32>(shape.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // With an unknown unit the two numbers give only the pixels' aspect, not a physical size.
    png_set_pHYs(png, info, shape.pixelsPerUnitX, shape.pixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    // Lines are asked for once each, from the top down.
    for (int y = 0; y < shape.height; ++y) {
        line(y, buffer);
        png_write_row(png, buffer);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const PngShape& shape, const PngLineSource& line,
              std::string& error) {
    if (shape.width <= 0 || shape.height <= 0) {
        error = "empty picture";
        return false;
    }
    const bool toStandardOutput = path == "-";
    const std::string shown = toStandardOutput ? "standard output" : path;
    std::FILE* file = toStandardOutput ? stdout : std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + shown + ": " + std::strerror(errno);
        return false;
    }
    // Allocated here and not in encode, so that no longjmp passes over the vector's destructor.
    std::vector<uint8_t> buffer(static_cast<size_t>(shape.width) * 3);
    // This text stands when encode fails before onError has stored a reason.
    ErrorText problem{"cannot encode the picture"};
    bool ok = encode(file, shape, line, buffer.data(), problem);
    // Small writes can sit in the stdio buffer, so a full disk may show only at this flush.
    bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    int flushError = errno;
    bool closed = toStandardOutput || std::fclose(file) == 0;
    if (!ok) {
        error = "cannot write " + shown + ": " + problem.text;
    } else if (!flushed || !closed) {
        error = "cannot write " + shown + ": " + std::strerror(flushError);
        ok = false;
    }
    // Half a picture is no picture: no partial file stays under its name
    // (a device such as /dev/full is no file of ours and stays).
    struct stat status {};
    if (!ok && !toStandardOutput && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        std::remove(path.c_str());
    return ok;
}

}  // namespace arblex
