/*
 * Turns JPEG, PNG and WebP bytes held in memory into tightly packed RGB or RGBA rows in a
 * DecodedImage. Each decode empties the caller's image, checks the header, has Allocate make the
 * buffer and lets the library write straight into it. libjpeg and libpng report fatal errors
 * through callbacks that longjmp back into the decode, which then frees what it holds; libwebp
 * returns status codes instead. A decode that fails frees its pixels, so the image is left empty.
 */
#include "engine/Graphics/ImageDecoder.h"

#include "engine/Core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

namespace Kelvane::Engine {

namespace {

void LogImageError(const char* _name, const char* _what)
{
    char line[512];
    std::snprintf(line, sizeof(line), "image %s: %s", _name != nullptr ? _name : "(unnamed)", _what);
    LogError(line);
}

// ---- JPEG: errors jump back to the decode instead of ending the process.

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to this part, and JpegErrorExit
    // casts it to the whole struct.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which exits the process. It must not return, so the text is
// formatted first and the jump then goes to the setjmp in RunJpeg.
void JpegErrorExit(j_common_ptr _info)
{
    auto* error = reinterpret_cast<JpegError*>(_info->err);
    (*_info->err->format_message)(_info, error->message);
    longjmp(error->jump, 1);
}

// Drops warnings and trace messages, so damage libjpeg can recover from neither prints nor fails
// the decode.
void JpegSilence(j_common_ptr /*_info*/, int /*_level*/) {}

// Header and, with _image, the whole picture; in one frame so the jump target
// holds no object with a destructor.
bool RunJpeg(const char* _name, const uint8_t* _bytes, size_t _length, DecodedImage* _image)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegSilence;
    error.message[0] = '\0';
    jpeg_create_decompress(&info);
    // Entered with a nonzero value from JpegErrorExit. A probe without an image stays quiet;
    // otherwise the pixels go too, and TakePixels gives null if Allocate had not run yet, which
    // free ignores.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        if (_image != nullptr) {
            LogImageError(_name, error.message);
            DecodedImage::FreePixels(_image->TakePixels());
        }
        return false;
    }
    jpeg_mem_src(&info, _bytes, static_cast<unsigned long>(_length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (_image == nullptr) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // Only colour pictures: grey and CMYK give no texture.
    if (info.num_components != 3 || info.image_width > DecodedImage::kMaxSide
        || info.image_height > DecodedImage::kMaxSide) {
        LogImageError(_name, info.num_components != 3 ? "JPEG is not a three-component image" : "JPEG too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, which picks a default, and before decompression starts, which
    // fixes the conversion.
    info.out_color_space = JCS_RGB;
    // The order counts: jpeg_start_decompress fills in the output sizes that Allocate is given.
    if (!jpeg_start_decompress(&info) || info.output_components != 3
        || !_image->Allocate(_name, info.output_width, info.output_height, DecodedImage::kFormatRGB)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const uint32_t rowBytes = _image->GetRowBytes();
    // jpeg_read_scanlines advances output_scanline itself. With a width of 100, rowBytes is 300
    // and scanline 2 goes to byte 600.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = _image->GetPixels() + size_t(info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            LogImageError(_name, "JPEG data cut short");
            jpeg_destroy_decompress(&info);
            DecodedImage::FreePixels(_image->TakePixels());
            return false;
        }
    }
    const bool finished = jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!finished)
        DecodedImage::FreePixels(_image->TakePixels());
    return finished;
}

// ---- PNG: the read position lives in the decode's own reader.

struct PngReader {
    const uint8_t* bytes;
    size_t length;
    size_t position;
    char message[160];
};

void PngRead(png_structp _png, png_bytep _out, png_size_t _count)
{
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(_png));
    // position never passes length, so the subtraction cannot wrap. With length 100 and position
    // 90, a request for 20 exceeds the 10 left; png_error jumps away and the copy is not reached.
    if (_count > reader->length - reader->position)
        png_error(_png, "PNG data cut short");
    std::memcpy(_out, reader->bytes + reader->position, _count);
    reader->position += _count;
}

// Copies the message into the reader, which outlives the jump, because DecodePNG logs it only in
// its setjmp branch. Longer texts are cut to 159 characters.
void PngError(png_structp _png, png_const_charp _message)
{
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(_png));
    std::snprintf(reader->message, sizeof(reader->message), "%s", _message);
    png_longjmp(_png, 1);
}

void PngWarning(png_structp /*_png*/, png_const_charp /*_message*/) {}

// ---- WebP.

const char* WebPStatusText(VP8StatusCode _status)
{
    switch (_status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "data cut short";
    default:
        return "decoder failure";
    }
}

} // namespace

// Drops any earlier buffer and zeroes the fields first, so a failure leaves an empty image and no
// stale sizes.
bool DecodedImage::Allocate(const char* _name, uint32_t _width, uint32_t _height, uint32_t _format)
{
    FreePixels(m_pixels);
    m_pixels = nullptr;
    m_width = m_height = m_format = 0;
    if (_width == 0 || _height == 0 || _width > kMaxSide || _height > kMaxSide) {
        char what[96];
        std::snprintf(what, sizeof(what), "size %ux%u outside 1..%u", _width, _height, kMaxSide);
        LogImageError(_name, what);
        return false;
    }
    // The side limit keeps the largest case, 16384 x 16384 x 4, at 1 GiB; 100 x 50 in RGBA takes
    // 20000 bytes. Any format but RGBA counts as three bytes, as in GetRowBytes.
    const size_t bytes = size_t(_width) * _height * (_format == kFormatRGBA ? 4 : 3);
    m_pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (m_pixels == nullptr) {
        char what[128];
        std::snprintf(what, sizeof(what), "no memory for %ux%u pixels (%zu bytes)", _width, _height, bytes);
        LogImageError(_name, what);
        return false;
    }
    m_width = _width;
    m_height = _height;
    m_format = _format;
    return true;
}

// Clears the pointer so that the destructor will not free what the caller now owns. Gives null for
// an empty image.
uint8_t* DecodedImage::TakePixels()
{
    uint8_t* pixels = m_pixels;
    m_pixels = nullptr;
    m_width = m_height = m_format = 0;
    return pixels;
}

void DecodedImage::FreePixels(uint8_t* _pixels)
{
    std::free(_pixels);
}

namespace ImageDecoder {

// Runs the real header parse with no image, so nothing is logged and no pixels are allocated.
bool IsJPEG(const uint8_t* _bytes, size_t _length)
{
    return _bytes != nullptr && _length > 0 && RunJpeg(nullptr, _bytes, _length, nullptr);
}

bool IsPNG(const uint8_t* _bytes, size_t _length)
{
    return _bytes != nullptr && _length >= 8 && png_sig_cmp(_bytes, 0, 8) == 0;
}

bool DecodeJPEG(const char* _name, const uint8_t* _bytes, size_t _length, DecodedImage& _image)
{
    // Emptied before any check, so that even refusing empty data leaves no pixels from an earlier
    // decode.
    DecodedImage::FreePixels(_image.TakePixels());
    if (_bytes == nullptr || _length == 0) {
        LogImageError(_name, "JPEG data empty");
        return false;
    }
    return RunJpeg(_name, _bytes, _length, &_image);
}

bool DecodePNG(const char* _name, const uint8_t* _bytes, size_t _length, DecodedImage& _image)
{
    DecodedImage::FreePixels(_image.TakePixels());
    if (!IsPNG(_bytes, _length)) {
        LogImageError(_name, "not a PNG file");
        return false;
    }
    PngReader reader{_bytes, _length, 0, ""};
    // The same reader serves as error pointer here and as read pointer below, so it must live as
    // long as png does.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Row pointers outlive a jump, so they live outside the jumping frame.
    png_bytep* volatile rows = nullptr;
    // A png_error raised from here on lands in this branch. rows is still null if the row table
    // was not made yet, and free accepts that.
    if (setjmp(png_jmpbuf(png)) != 0) {
        LogImageError(_name, reader.message);
        std::free(rows);
        DecodedImage::FreePixels(_image.TakePixels());
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Comes before png_read_info so that libpng itself refuses a larger picture while reading the
    // header.
    png_set_user_limits(png, DecodedImage::kMaxSide, DecodedImage::kMaxSide);
    png_set_read_fn(png, &reader, PngRead);
    png_read_info(png, info);
    // Lets png_read_image run all the passes of an interlaced file; png_read_update_info then
    // brings the row size up to date before it is queried.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);
    const bool rgb = colourType == PNG_COLOR_TYPE_RGB && channels == 3;
    const bool rgba = colourType == PNG_COLOR_TYPE_RGB_ALPHA && channels == 4;
    if (depth != 8 || (!rgb && !rgba)) {
        LogImageError(_name, "PNG is not 8-bit RGB or RGBA");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (!_image.Allocate(_name, width, height, rgba ? DecodedImage::kFormatRGBA : DecodedImage::kFormatRGB)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // libpng writes its own row size through each row pointer, so longer rows would run past the
    // buffer's. An 8-bit RGB row of 10 pixels has 30 bytes on both sides.
    if (png_get_rowbytes(png, info) != _image.GetRowBytes()) {
        LogImageError(_name, "PNG row size differs from its header");
        DecodedImage::FreePixels(_image.TakePixels());
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (rows == nullptr) {
        LogImageError(_name, "no memory for the PNG rows");
        DecodedImage::FreePixels(_image.TakePixels());
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (uint32_t i = 0; i < height; ++i)
        rows[i] = _image.GetPixels() + size_t(i) * _image.GetRowBytes();
    png_read_image(png, rows);
    // Reads on to the end chunk; an error here still takes the setjmp branch and discards the
    // image, though its rows are all read.
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool DecodeWebP(const char* _name, const uint8_t* _bytes, size_t _length, DecodedImage& _image)
{
    DecodedImage::FreePixels(_image.TakePixels());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        LogImageError(_name, "WP Init Decoder Config ERROR");
        return false;
    }
    if (_bytes == nullptr || WebPGetFeatures(_bytes, _length, &config.input) != VP8_STATUS_OK) {
        LogImageError(_name, "WP Get Features ERROR");
        return false;
    }
    const int width = config.input.width;
    const int height = config.input.height;
    if (width <= 0 || height <= 0) {
        LogImageError(_name, "WP Get Features width height ERROR");
        return false;
    }
    const bool alpha = config.input.has_alpha != 0;
    if (!_image.Allocate(_name, uint32_t(width), uint32_t(height),
                         alpha ? DecodedImage::kFormatRGBA : DecodedImage::kFormatRGB))
        return false;
    // Decoded straight into the final layout, with no conversion pass.
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    // Marks the buffer as the caller's, so WebPFreeDecBuffer below leaves the pixels with _image.
    // Stride and size bound the writing: RGB at 10 x 4 has a stride of 30 and a size of 120.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = _image.GetPixels();
    config.output.u.RGBA.stride = int(_image.GetRowBytes());
    config.output.u.RGBA.size = size_t(_image.GetRowBytes()) * uint32_t(height);
    const VP8StatusCode status = WebPDecode(_bytes, _length, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        char what[96];
        std::snprintf(what, sizeof(what), "WP Decode ERROR:%d (%s)", int(status), WebPStatusText(status));
        LogImageError(_name, what);
        DecodedImage::FreePixels(_image.TakePixels());
        return false;
    }
    return true;
}

} // namespace ImageDecoder

} // namespace Kelvane::Engine
