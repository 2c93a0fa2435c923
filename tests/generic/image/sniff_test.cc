// Image types and sizes from hand-written headers.
#include "generic/image/sniff.h"

#include <string>

#include <gtest/gtest.h>

namespace generic::image {
namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

std::string shown(std::string_view data) {
  auto type = sniff_image_type(data);
  auto size = image_size(data);
  std::string out = type ? std::string(image_type_name(*type)) : "none";
  if (size) out += " " + std::to_string(size->width) + "x" + std::to_string(size->height);
  return out;
}

TEST(ImageSniffer, TypesAndSizes) {
  const std::string png = "\x89PNG\r\n\x1A\n" + bytes({0, 0, 0, 13}) + "IHDR" + bytes({0, 0, 0, 3, 0, 0, 0, 4, 8, 2, 0, 0, 0});
  const std::string gif = "GIF89a" + bytes({10, 0, 20, 0, 0, 0, 0});
  const std::string bmp = "BM" + std::string(12, '\0') + bytes({40, 0, 0, 0, 5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF});
  const std::string jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 7, 0, 9, 3});
  const std::string webp = "RIFF" + bytes({0, 0, 0, 0}) + "WEBPVP8X" + std::string(8, '\0') + bytes({99, 0, 0, 49, 0, 0});
  const std::string tiff = std::string("II*\0", 4) + bytes({8, 0, 0, 0, 2, 0}) +
                           bytes({0, 1, 3, 0, 1, 0, 0, 0, 0x20, 0, 0, 0}) + bytes({1, 1, 4, 0, 1, 0, 0, 0, 0x10, 0, 0, 0});
  const std::string ico = bytes({0, 0, 1, 0, 2, 0, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::string qoi = "qoif" + bytes({0, 0, 1, 0, 0, 0, 0, 2, 4, 0});
  const std::string psd = "8BPS" + bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, 5});
  const std::string jxl = bytes({0xFF, 0x0A, 0x41, 0x00});
  const std::string pnm = "P6\n# a comment\n640 480\n255\n";
  const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30 +X 40\n";
  const std::string heif = bytes({0, 0, 0, 16}) + "ftypheic" + bytes({0, 0, 0, 0}) + bytes({0, 0, 0, 48}) + "meta" +
                           bytes({0, 0, 0, 0}) + bytes({0, 0, 0, 36}) + "iprp" + bytes({0, 0, 0, 28}) + "ipco" +
                           bytes({0, 0, 0, 20}) + "ispe" + bytes({0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0x0A, 0});
  const std::pair<std::string, std::string> cases[] = {
      {png, "png 3x4"},         {gif, "gif 10x20"},    {bmp, "bmp 5x6"},           {jpeg, "jpeg 9x7"},
      {webp, "webp 100x50"},    {tiff, "tiff 32x16"},  {ico, "ico 256x256"},       {qoi, "qoi 256x2"},
      {psd, "psd 5x6"},         {jxl, "jxl 8x8"},      {pnm, "pnm 640x480"},       {hdr, "hdr 40x30"},
      {heif, "heif 3840x2560"}, {"hello", "none"},     {png.substr(0, 18), "png"}, {"", "none"},
  };
  for (const auto& [data, expected] : cases) {
    EXPECT_EQ(shown(data), expected) << expected;
    // Every cut-short header still answers (a type, perhaps without a size).
    for (std::size_t n = 0; n < data.size(); ++n) shown(std::string_view(data).substr(0, n));
  }
}

}  // namespace
}  // namespace generic::image
