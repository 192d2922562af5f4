/*
 * Turns Image pixels into PNG, JPEG or WebP bytes, reads PNG back, and moves whole files between
 * disk and memory. The codec functions share no state: each sets up its library, works on tightly
 * packed pixel rows and leaves the result in the caller's object. They report failure as false
 * with a message in _error, while the two file functions return only the bool.
 */
#include "tools/content/ImageFiles.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

namespace Kelvane::Tools {

namespace {

// manager must stay the first member: libjpeg hands back only a pointer to it, which JpegJump
// casts to the whole struct.
struct JpegErrorJump {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegJump(j_common_ptr _info)
{
    // libjpeg's default error_exit ends the process, and a replacement must not return; jumping
    // back to EncodeJpeg's setjmp turns the error into a false result.
    longjmp(reinterpret_cast<JpegErrorJump*>(_info->err)->jump, 1);
}

} // namespace

bool EncodePng(const Image& _image, std::vector<uint8_t>& _bytes, std::string& _error)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = _image.width;
    image.height = _image.height;
    // Indexed by the channel count, with slot 0 unused; the range check below must precede the
    // lookup.
    static constexpr png_uint_32 kFormats[5] = {0, PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    if (_image.channels < 1 || _image.channels > 4) {
        _error = "PNG needs 1 to 4 channels";
        return false;
    }
    image.format = kFormats[_image.channels];
    png_alloc_size_t size = 0;
    // This call only computes the size; the next one writes and sets size to what was used, hence
    // the second resize. Row stride 0 means rows without gaps, as Image stores them.
    if (!png_image_write_get_memory_size(image, size, 0, _image.pixels.data(), 0, nullptr)) {
        _error = image.message;
        return false;
    }
    _bytes.resize(size);
    if (!png_image_write_to_memory(&image, _bytes.data(), &size, 0, _image.pixels.data(), 0, nullptr)) {
        _error = image.message;
        return false;
    }
    _bytes.resize(size);
    return true;
}

bool DecodePng(const std::vector<uint8_t>& _bytes, Image& _image, std::string& _error)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, _bytes.data(), _bytes.size())) {
        _error = image.message;
        return false;
    }
    // Set between the two read calls: the first fills in the file's own format, and
    // png_image_finish_read converts to the one requested here, width * height * 4 bytes in all.
    image.format = PNG_FORMAT_RGBA;
    _image = Image(image.width, image.height, 4);
    if (!png_image_finish_read(&image, nullptr, _image.pixels.data(), 0, nullptr)) {
        _error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool EncodeJpeg(const Image& _image, int _quality, uint32_t _channels, std::vector<uint8_t>& _bytes,
                std::string& _error)
{
    jpeg_compress_struct info;
    JpegErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegJump;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(size_t(_image.width) * 3);
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        _error = "JPEG encoder failed";
        return false;
    }
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = _image.width;
    info.image_height = _image.height;
    info.input_components = int(_channels == 1 ? 1 : 3);
    info.in_color_space = _channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, _quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (uint32_t y = 0; y < _image.height; ++y) {
        for (uint32_t x = 0; x < _image.width; ++x) {
            // RGB output copies three bytes per pixel, so _image needs at least 3 channels unless
            // _channels is 1.
            const uint8_t* pixel = _image.At(x, y);
            if (_channels == 1)
                row[x] = pixel[0];
            else
                std::memcpy(&row[size_t(x) * 3], pixel, 3);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size hold the finished result only once jpeg_finish_compress has run; the buffer
    // is malloc memory that libjpeg leaves to its caller to free.
    _bytes.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

bool EncodeWebP(const Image& _image, std::vector<uint8_t>& _bytes, std::string& _error, int _lossyQuality)
{
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        _error = "WebP encoder version mismatch";
        return false;
    }
    if (_lossyQuality > 0) {
        config.quality = float(std::min(_lossyQuality, 100));
    } else {
        // Every pixel kept as it is, transparent ones included.
        config.lossless = 1;
        config.exact = 1;
    }
    picture.use_argb = 1;
    picture.width = int(_image.width);
    picture.height = int(_image.height);
    // Pixels are read as RGB for any channel count but 4, so the image must have 3 or 4.
    const int stride = int(_image.width * _image.channels);
    const bool imported = _image.channels == 4 ? WebPPictureImportRGBA(&picture, _image.pixels.data(), stride)
                                               : WebPPictureImportRGB(&picture, _image.pixels.data(), stride);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool encoded = imported && WebPEncode(&config, &picture);
    // Frees only the picture's pixels; the encoded bytes belong to writer, which is cleared
    // separately on both paths.
    WebPPictureFree(&picture);
    if (!encoded) {
        _error = "WebP encoder failed";
        WebPMemoryWriterClear(&writer);
        return false;
    }
    _bytes.assign(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    return true;
}

bool ReadFileBytes(const std::string& _path, std::vector<uint8_t>& _bytes)
{
    std::ifstream in(_path, std::ios::binary);
    if (!in)
        return false;
    // Block reads: a character at a time took seconds of a sanitized test on the bundle's packs.
    constexpr std::size_t kBlock = 1 << 16;
    std::size_t filled = 0;
    while (in) {
        _bytes.resize(filled + kBlock);
        in.read(reinterpret_cast<char*>(_bytes.data() + filled), std::streamsize(kBlock));
        // A short read ends the loop: a 100,000-byte file fills 65,536, then 34,464 bytes, and the
        // final resize trims the rest.
        filled += std::size_t(in.gcount());
    }
    _bytes.resize(filled);
    // Reaching the end sets eofbit and failbit, so only badbit means a read error.
    return !in.bad();
}

bool WriteFileBytes(const std::string& _path, const std::vector<uint8_t>& _bytes)
{
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(_bytes.data()), std::streamsize(_bytes.size()));
    return bool(out);
}

} // namespace Kelvane::Tools
