/*
 * Builds JPEGs in memory that are small as files but costly or oversized to decode. One function
 * compresses a uniform picture with a custom scan script, then splices copies of its last scan in
 * before the end marker; the other patches the size in a finished file's frame header, leaving the
 * coded data alone.
 */
#include "tests/platform/ui/HostileJpeg.h"

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <cstdio>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kqx::testing {

std::string progressiveJpeg(int width, int height, int components, int scans) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads the colour space set above to lay out the components, and would overwrite sampling
    // factors set any earlier.
    jpeg_set_defaults(&info);
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c) dc.component_index[c] = c;
    script.push_back(dc);  // Ss = Se = Ah = Al = 0
    for (int c = 0; c < components; ++c) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = c;
        // A progressive AC scan may carry only one component, hence one scan for each.
        ac.Ss = 1;
        ac.Se = 63;
        script.push_back(ac);
    }
    info.scan_info = script.data();
    info.num_scans = int(script.size());
    jpeg_start_compress(&info, TRUE);
    const std::vector<JSAMPLE> row(size_t(width) * size_t(components), 0x80);
    while (info.next_scanline < info.image_height) {
        auto* line = const_cast<JSAMPLE*>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and size are final only after finishing; libjpeg allocated the buffer with
    // malloc, so it is freed here once copied.
    std::string file(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);

    // The last scan runs from its SOS marker to the closing EOI; nothing in a scan's coded data
    // looks like a marker.
    const size_t lastScan = file.rfind("\xFF\xDA");
    const std::string scan = file.substr(lastScan, file.size() - 2 - lastScan);
    std::string out = file.substr(0, file.size() - 2);
    // With 3 components the script holds 4 scans, so asking for 10 adds 6 copies.
    for (int i = int(script.size()); i < scans; ++i) out += scan;
    return out + "\xFF\xD9";
}

std::string withClaimedSize(std::string jpeg, int width, int height) {
    // The segments after SOI, each a marker and a big-endian length that counts itself.
    for (size_t at = 2; at + 4 <= jpeg.size();) {
        const auto marker = uint8_t(jpeg[at + 1]);
        const size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
        if (marker >= 0xC0 && marker <= 0xC2 && at + 9 <= jpeg.size()) {
            // One precision byte follows the length, then height before width, both big-endian:
            // 6000 becomes 0x17, 0x70.
            jpeg[at + 5] = char(height >> 8);
            jpeg[at + 6] = char(height & 0xFF);
            jpeg[at + 7] = char(width >> 8);
            jpeg[at + 8] = char(width & 0xFF);
            return jpeg;
        }
        // The length excludes the marker's own two bytes.
        at += 2 + length;
    }
    return {};
}

}  // namespace kqx::testing
