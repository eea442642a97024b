#include "avatar.h"

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sandbox {
namespace {

constexpr int kSize = 80;

std::vector<unsigned char> Pixels() {
  std::vector<unsigned char> rgb(size_t(kSize) * kSize * 3);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      unsigned char* p = &rgb[(size_t(y) * kSize + x) * 3];
      bool right = x >= kSize / 2, bottom = y >= kSize / 2;
      unsigned char r = 0, g = 0, b = 0;
      if (!bottom && !right) r = 255;
      else if (!bottom) g = 255;
      else if (!right) b = 255;
      else r = g = b = 255;
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  return rgb;
}

void Be32(std::string& out, unsigned v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Be32(out, unsigned(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  Be32(out, unsigned(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string AvatarPng() {
  std::vector<unsigned char> rgb = Pixels();
  std::string raw;
  for (int y = 0; y < kSize; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(&rgb[size_t(y) * kSize * 3]), size_t(kSize) * 3);
  }
  uLongf len = compressBound(uLong(raw.size()));
  std::string z(len, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  z.resize(len);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Be32(ihdr, kSize);
  Be32(ihdr, kSize);
  ihdr += char(8);  // bit depth
  ihdr += char(2);  // colour type: RGB
  ihdr += char(0);
  ihdr += char(0);
  ihdr += char(0);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

std::string AvatarJpeg() {
  std::vector<unsigned char> rgb = Pixels();
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = kSize;
  cinfo.image_height = kSize;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * kSize * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(mem), memSize);
  jpeg_destroy_compress(&cinfo);
  std::free(mem);
  return out;
}

}  // namespace sandbox
