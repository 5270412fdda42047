#pragma once
// The image language of the style's assets and its rasteriser: small vector programs (lines,
// arcs, discs, rings, rounded rectangles, polygons) drawn by integer supersampling, so the same
// description gives the same pixels on every compiler and machine.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ystylegen {

struct GeneratorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A straight-alpha RGBA image, top row first.
struct Image {
    std::string id;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    uint32_t Pixel(int x, int y) const;  // 0xRRGGBBAA
};

// Coordinates are in 1/16 pixel; (0, 0) is the top-left corner of the top-left pixel.
constexpr int64_t kUnit = 16;

// Reads an image program:
//   # comment
//   palette NAME RRGGBBAA
//   image ID WIDTH HEIGHT
//   line COLOUR WIDTH x y x y [x y ...]     polyline with round ends
//   arc COLOUR WIDTH cx cy r from to        counter-clockwise, whole degrees, 0 = right
//   disc COLOUR cx cy r
//   ring COLOUR WIDTH cx cy r               r is the middle of the stroke
//   rect COLOUR x0 y0 x1 y1
//   rrect COLOUR x0 y0 x1 y1 r
//   frame COLOUR WIDTH x0 y0 x1 y1 r        a rounded rectangle's outline, inside the rectangle
//   poly COLOUR x y x y x y [...]           even-odd fill
// Numbers are decimals ("7", "7.5", "-0.25"), rounded to 1/16; a colour is a palette name,
// RRGGBBAA, or "clear", which erases what it covers. Shapes paint in order over the earlier ones.
// file names the source in errors.
std::vector<Image> ParseImages(const std::string& text, const std::string& file);

// Reads cursors drawn as text:
//   cursor ID HOTX HOTY
//   then one line per pixel row, each between two '|' (so editors keep its spaces), of one
//   character per pixel: '#' black, '.' white, ' ' transparent; every row the same width.
struct Cursor {
    Image image;
    int hotX = 0;
    int hotY = 0;
};
std::vector<Cursor> ParseCursors(const std::string& text, const std::string& file);

// A 32-bit top-down TGA of the image: BGRA pixels after an 18-byte header.
std::string EncodeTGA(const Image& image);

} // namespace ystylegen
