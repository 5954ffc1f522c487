#include "platform/ui/ImageJpeg.h"

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>
// After it: the codes of its messages.
#include <jerror.h>
#include <csetjmp>
#include <cstdio>

#include <bit>
#include <new>

#include "platform/ui/Image.h"

namespace ui::jpeg {
namespace {

// Errors, and warnings too, end the decoding by a jump back to decode(), whose frame holds
// nothing that the jump would have to destroy.
struct Reader {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
};

[[noreturn]] void stop(j_common_ptr info) {
    std::longjmp(static_cast<Reader*>(info->client_data)->jump, 1);
}

// A warning (level -1) is damaged or cut data: the picture is refused there, as TurboJPEG
// refused it at the end. Trace messages (0 and above) are not wanted.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) stop(info);
}

void discardMessage(j_common_ptr) {}

// Called before each row of blocks is read and at each scan: a progressive picture decodes the
// whole picture again at each scan, and a file may repeat its scans without end.
void onProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > Image::kMaxJpegScans)
        stop(info);
}

// What a picture of several scans keeps for all of them: each component's blocks, padded to
// whole units of its sampling, of 64 coefficients of two bytes, whatever scale it is decoded at.
uint64_t coefficientBytes(const jpeg_decompress_struct& info) {
    uint64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        const auto padded = [](uint64_t blocks, int unit) {
            const auto u = uint64_t(unit > 0 ? unit : 1);
            return (blocks + u - 1) / u * u;
        };
        bytes += padded(component.width_in_blocks, component.h_samp_factor) *
                 padded(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

bool hasSignature(std::string_view bytes) {
    return bytes.size() >= 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8;
}

// Errors and warnings jump back to the caller's setjmp, which must be set before openReader().
void handleErrors(Reader& reader) {
    reader.info.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = stop;
    reader.errors.emit_message = onMessage;
    reader.errors.output_message = discardMessage;
    reader.info.client_data = &reader;
}

// Reads the header of bytes.
void openReader(Reader& reader, std::string_view bytes) {
    jpeg_create_decompress(&reader.info);
    reader.progress.progress_monitor = onProgress;
    reader.info.progress = &reader.progress;
    jpeg_mem_src(&reader.info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&reader.info, TRUE) != JPEG_HEADER_OK)
        stop(reinterpret_cast<j_common_ptr>(&reader.info));
}

}  // namespace

std::optional<Header> readHeader(std::string_view bytes, bool* pastPrefix) {
    if (pastPrefix) *pastPrefix = false;
    if (!hasSignature(bytes)) return std::nullopt;
    // Bytes cut here end as a cut file does, in the source's warning of its end.
    const std::string_view prefix = bytes.substr(0, kMostHeaderBytes);
    Reader reader;
    handleErrors(reader);
    if (setjmp(reader.jump)) {
        if (pastPrefix) *pastPrefix = prefix.size() < bytes.size() && reader.errors.msg_code == JWRN_JPEG_EOF;
        jpeg_destroy_decompress(&reader.info);
        return std::nullopt;
    }
    openReader(reader, prefix);
    Header header;
    header.width = int(reader.info.image_width);
    header.height = int(reader.info.image_height);
    if (jpeg_has_multiple_scans(&reader.info)) header.coefficientBytes = coefficientBytes(reader.info);
    jpeg_destroy_decompress(&reader.info);
    return header;
}

bool decode(std::string_view bytes, const std::function<int(int width, int height)>& eighths, int* width,
            int* height, std::vector<uint32_t>* out) {
    if (!hasSignature(bytes)) return false;
    Reader reader;
    handleErrors(reader);
    if (setjmp(reader.jump)) {
        jpeg_destroy_decompress(&reader.info);
        return false;
    }
    openReader(reader, bytes);
    const int scale = eighths(int(reader.info.image_width), int(reader.info.image_height));
    if (scale < 1 || scale > 8) stop(reinterpret_cast<j_common_ptr>(&reader.info));
    // A baseline picture is decoded a row of blocks at a time; only one of several scans keeps
    // them all, which its header tells before anything is decoded.
    if (jpeg_has_multiple_scans(&reader.info) &&
        coefficientBytes(reader.info) > Image::kMaxJpegCoefficientBytes)
        stop(reinterpret_cast<j_common_ptr>(&reader.info));
    reader.info.scale_num = unsigned(scale);
    reader.info.scale_denom = 8;
    // Blue, green, red, alpha bytes are one native 0xAARRGGBB word on a little-endian machine;
    // the alpha byte comes as 0xFF.
    reader.info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&reader.info);
    const auto columns = size_t(reader.info.output_width);
    bool allocated = true;
    try {
        out->resize(columns * reader.info.output_height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) stop(reinterpret_cast<j_common_ptr>(&reader.info));
    while (reader.info.output_scanline < reader.info.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(out->data() + size_t(reader.info.output_scanline) * columns);
        if (jpeg_read_scanlines(&reader.info, &row, 1) != 1)
            stop(reinterpret_cast<j_common_ptr>(&reader.info));
    }
    *width = int(reader.info.output_width);
    *height = int(reader.info.output_height);
    // Whatever follows the picture's last row is not read.
    jpeg_destroy_decompress(&reader.info);
    return true;
}

}  // namespace ui::jpeg
