#include "account/avatar_icon.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <jpeglib.h>
#include <png.h>

namespace rovanta {

namespace {

bool IsPng(std::string_view b) { return b.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(b.data()), 0, 8) == 0; }
bool IsJpeg(std::string_view b) {
  return b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
         static_cast<uint8_t>(b[2]) == 0xFF;
}

bool StartsWith(std::string_view b, std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; }

// The other formats an avatar service hands out, by their signatures; each names the Qt image
// reader that decodes it. Only these are tried, never whatever reader the bytes might suit.
const char* OtherFormat(std::string_view b) {
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return "gif";
  if (b.size() >= 12 && StartsWith(b, "RIFF") && b.substr(8, 4) == "WEBP") return "webp";
  if (StartsWith(b, "BM")) return "bmp";
  return nullptr;
}

bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPicturePixels;
}

std::optional<RgbImage> DecodePng(std::string_view bytes, Rgb background) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  if (!SizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Without an alpha channel in the output format, libpng lays transparent pixels over the colour
  // given here, as drawing the picture on the board would.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  png_color bg{background.r, background.g, background.b};
  if (!png_image_finish_read(&image, &bg, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

// Kept free of objects with destructors between setjmp and any longjmp back to it.
bool DecodeJpegInto(std::string_view bytes, RgbImage& out) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = JpegQuiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !SizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<size_t>(cinfo.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::optional<RgbImage> DecodeJpeg(std::string_view bytes) {
  RgbImage out;
  if (!DecodeJpegInto(bytes, out)) return std::nullopt;
  return out;
}

// GIF (its first frame), WebP and BMP through Qt's image readers; transparency is laid over
// `background` as drawing on the board would.
std::optional<RgbImage> DecodeWithQt(std::string_view bytes, const char* format, Rgb background) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer device(&data);
  if (!device.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&device, format);
  reader.setAutoDetectImageFormat(false);
  const QSize declared = reader.size();
  if (declared.isValid() && !SizeAllowed(declared.width(), declared.height())) return std::nullopt;
  QImage image;
  if (!reader.read(&image) || !SizeAllowed(image.width(), image.height())) return std::nullopt;
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return std::nullopt;
  RgbImage out;
  out.width = image.width();
  out.height = image.height();
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  uint8_t* q = out.rgb.data();
  for (int y = 0; y < out.height; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < out.width; ++x, q += 3) {
      const unsigned a = static_cast<unsigned>(qAlpha(row[x]));
      auto over = [a](int c, uint8_t bg) { return static_cast<uint8_t>((c * a + bg * (255 - a) + 127) / 255); };
      q[0] = over(qRed(row[x]), background.r);
      q[1] = over(qGreen(row[x]), background.g);
      q[2] = over(qBlue(row[x]), background.b);
    }
  }
  return out;
}

void PutLe16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

void PutLe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::optional<RgbImage> DecodePicture(std::string_view bytes, Rgb background) {
  if (IsPng(bytes)) return DecodePng(bytes, background);
  if (IsJpeg(bytes)) return DecodeJpeg(bytes);
  if (const char* format = OtherFormat(bytes)) return DecodeWithQt(bytes, format, background);
  return std::nullopt;
}

RgbImage StretchTo(const RgbImage& source, int width, int height) {
  RgbImage out;
  out.width = width;
  out.height = height;
  out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  if (source.width <= 0 || source.height <= 0) return out;
  auto span = [](int target, int targetSize, int sourceSize) {
    int from = static_cast<int>(static_cast<int64_t>(target) * sourceSize / targetSize);
    int to = static_cast<int>(static_cast<int64_t>(target + 1) * sourceSize / targetSize);
    if (to <= from) to = from + 1;
    return std::pair{from, to};
  };
  for (int y = 0; y < height; ++y) {
    const auto [y0, y1] = span(y, height, source.height);
    for (int x = 0; x < width; ++x) {
      const auto [x0, x1] = span(x, width, source.width);
      uint64_t sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = source.rgb.data() + (static_cast<size_t>(sy) * source.width + x0) * 3;
        for (int sx = x0; sx < x1; ++sx, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const uint64_t count = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
      uint8_t* q = out.rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return out;
}

RgbImage DrawBoard(std::string_view picture) {
  if (auto decoded = DecodePicture(picture, kBoardBackground)) return StretchTo(*decoded, kBoardSize, kBoardSize);
  RgbImage board;
  board.width = kBoardSize;
  board.height = kBoardSize;
  board.rgb.reserve(kBoardSize * kBoardSize * 3);
  for (int i = 0; i < kBoardSize * kBoardSize; ++i) {
    board.rgb.push_back(kBoardBackground.r);
    board.rgb.push_back(kBoardBackground.g);
    board.rgb.push_back(kBoardBackground.b);
  }
  return board;
}

std::string BuildAvatarIcon(const RgbImage& board) {
  std::string icon(kAvatarIconBytes, '\0');
  // Icon directory and its one entry.
  PutLe16(icon, 2, 1);   // type: icon
  PutLe16(icon, 4, 1);   // one image
  icon[6] = 32;          // width
  icon[7] = 32;          // height
  PutLe32(icon, 14, 3240);
  PutLe32(icon, 18, 22);
  // Bitmap information header: the height counts the colour rows and the mask rows.
  PutLe32(icon, 22, 40);
  PutLe32(icon, 26, 32);
  PutLe32(icon, 30, 64);
  PutLe16(icon, 34, 1);
  PutLe16(icon, 36, 24);
  PutLe32(icon, 38, 0);
  PutLe32(icon, 42, 3200);
  // Colour data bottom row first, blue-green-red; the mask behind it stays zero (opaque).
  size_t at = kIconColourDataOffset;
  for (int y = kBoardSize - 1; y >= 0; --y) {
    for (int x = 0; x < kBoardSize; ++x) {
      const bool inside = x < board.width && y < board.height;
      const Rgb p = inside ? board.At(x, y) : kBoardBackground;
      icon[at++] = static_cast<char>(p.b);
      icon[at++] = static_cast<char>(p.g);
      icon[at++] = static_cast<char>(p.r);
    }
  }
  return icon;
}

void MakeAvatarIcon(Shell& shell) {
  shell.main.window.SetIconBytes(BuildAvatarIcon(DrawBoard(shell.main.画板1.Picture())));
}

namespace {

constexpr Rgb kMarkRed{220, 30, 30};
constexpr Rgb kMarkWhite{255, 255, 255};
constexpr int kMarkCentre = 24;  // of a disc of radius 7, x and y from the top left
constexpr int kMarkRadius = 7;

// The mark's colour at (x, y), top-left origin; nothing outside the disc.
std::optional<Rgb> MarkAt(int x, int y) {
  const int dx = x - kMarkCentre, dy = y - kMarkCentre;
  if (dx * dx + dy * dy > kMarkRadius * kMarkRadius) return std::nullopt;
  const bool bar = dy >= -1 && dy <= 1 && dx >= -4 && dx <= 4;
  return bar ? kMarkWhite : kMarkRed;
}

size_t PixelOffset(int x, int y) {
  return kIconColourDataOffset + (static_cast<size_t>(kBoardSize - 1 - y) * kBoardSize + x) * 3;
}

}  // namespace

std::string MarkedAsLoggedOut(std::string_view icon) {
  std::string out = icon.size() == kAvatarIconBytes ? std::string(icon) : BuildAvatarIcon(DrawBoard({}));
  for (int y = 0; y < kBoardSize; ++y) {
    for (int x = 0; x < kBoardSize; ++x) {
      const std::optional<Rgb> p = MarkAt(x, y);
      if (!p) continue;
      const size_t at = PixelOffset(x, y);
      out[at] = static_cast<char>(p->b);
      out[at + 1] = static_cast<char>(p->g);
      out[at + 2] = static_cast<char>(p->r);
    }
  }
  return out;
}

bool CarriesLoggedOutMark(std::string_view icon) {
  if (icon.size() != kAvatarIconBytes) return false;
  for (int y = 0; y < kBoardSize; ++y) {
    for (int x = 0; x < kBoardSize; ++x) {
      const std::optional<Rgb> p = MarkAt(x, y);
      if (!p) continue;
      const size_t at = PixelOffset(x, y);
      if (static_cast<uint8_t>(icon[at]) != p->b || static_cast<uint8_t>(icon[at + 1]) != p->g ||
          static_cast<uint8_t>(icon[at + 2]) != p->r) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace rovanta
