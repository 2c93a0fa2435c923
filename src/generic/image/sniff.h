// The image-header sniffer: recognises an image by its signature and reads
// its size in pixels from its header, without decoding it.
//
// Types and signatures: aseprite (0xA5E0 at byte 4), bmp ("BM"), dds
// ("DDS "), exr (76 2F 31 01), farbfeld ("farbfeld"), gif ("GIF8"), hdr
// ("#?RADIANCE" or "#?RGBE"), heif (an "ftyp" box of brand heic, heix,
// hevc, hevx, heim, heis, mif1, msf1, avif or avis), ico (00 00 01 00),
// ilbm (an IFF "FORM" of ILBM or PBM), jpeg (FF D8 FF), jxl (FF 0A, or
// the JPEG XL container box), ktx2 ("«KTX 20»\r\n\x1A\n"), png (89 "PNG"),
// pnm ("P1" to "P7"), psd ("8BPS"), qoi ("qoif"), tiff ("II*\0", "MM\0*"),
// vtf ("VTF\0"), webp (a RIFF "WEBP"), tga (the "TRUEVISION-XFILE.\0"
// footer; a TGA file without it is not recognised).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace generic::image {

enum class ImageType : std::uint8_t {
  Aseprite, Bmp, Dds, Exr, Farbfeld, Gif, Hdr, Heif, Ico, Ilbm, Jpeg, Jxl, Ktx2, Png, Pnm, Psd, Qoi, Tga, Tiff,
  Vtf, Webp,
};

// "aseprite", "bmp", ..., "webp".
std::string_view image_type_name(ImageType type);

std::optional<ImageType> sniff_image_type(std::string_view data);

struct ImageSize {
  std::uint64_t width = 0, height = 0;
};

// The size the header gives: the largest image of an icon or a HEIF file.
// Nothing when the data is no image of a known type or the header is cut
// short or malformed.
std::optional<ImageSize> image_size(std::string_view data);

}  // namespace generic::image
